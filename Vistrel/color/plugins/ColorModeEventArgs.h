// "mode_changed" of the colour-mode plug-in (PluginIds::ColorModes): the mode
// name exactly as it was applied, also when nothing reached the hardware.
#pragma once

#include "Vistrel/core/events/DataEventArgs.h"

#include <string>

namespace Lumira {

class ColorModeEventArgs : public DataEventArgs {
public:
    explicit ColorModeEventArgs(std::string mode) : DataEventArgs("mode_changed"), mode(std::move(mode)) {}

    std::string mode;
};

} // namespace Lumira
