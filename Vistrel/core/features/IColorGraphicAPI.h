// One-dimensional table loads of the graphics-card colour plug-in (PluginIds::GraphicsColour).
#pragma once

#include <cstddef>
#include <cstdint>

namespace Lumira {

class IColorGraphicAPI {
public:
    static constexpr std::size_t MaxRampBytes = 1536;

    virtual ~IColorGraphicAPI() = default;

    // False unless ready and the display is known; copies at most MaxRampBytes
    // and loads them on the plug-in's worker.
    virtual bool Set1DLut(std::uint32_t display, const std::uint8_t* ramp, std::size_t length) = 0;
};

} // namespace Lumira
