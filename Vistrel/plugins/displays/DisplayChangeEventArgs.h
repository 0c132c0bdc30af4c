// Arguments of the displays plug-in's change events.
#pragma once

#include "Vistrel/core/events/DataEventArgs.h"
#include "Vistrel/core/system/GlobalNames.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Lumira {

// "ConfigChanged": each active display's id before (0 when new) and now.
class DispConfigChangedEventArgs : public DataEventArgs {
public:
    explicit DispConfigChangedEventArgs(std::vector<std::pair<std::uint32_t, std::uint32_t>> changes = {})
        : DataEventArgs(std::string(GlobalNames::ConfigChangedEvent)), changes(std::move(changes))
    {
    }

    std::vector<std::pair<std::uint32_t, std::uint32_t>> changes;
};

// "SettingChanged".
class DispSettingChangedEventArgs : public DataEventArgs {
public:
    DispSettingChangedEventArgs() : DataEventArgs(std::string(GlobalNames::SettingChangedEvent)) {}
};

} // namespace Lumira
