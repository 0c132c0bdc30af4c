// The colour-mode plug-in's second part (PluginIds::ColorModes).
#pragma once

#include <cstdint>

namespace Lumira {

class IColorControl3dLut2 {
public:
    virtual ~IColorControl3dLut2() = default;

    // Queues the mode "reset3DLut" for the display (0 the current one): stored
    // and announced, nothing sent. Always true.
    virtual bool Reset3DLut(std::uint32_t display) = 0;
};

} // namespace Lumira
