// The colour-mode plug-in (PluginIds::ColorModes).
#pragma once

#include <cstdint>
#include <string>

namespace Lumira {

class IColorControl3dLutOnly {
public:
    virtual ~IColorControl3dLutOnly() = default;

    virtual bool IsAvailable() = 0;
    // Applies the named mode to the display (0: the current one) on the plug-in's worker; no answer.
    virtual void SetColorMode(std::uint32_t display, const std::string& mode) = 0;
    // Whether the three-dimensional colour modes may be offered for the product display.
    virtual bool Is3DLutSupported() = 0;
};

} // namespace Lumira
