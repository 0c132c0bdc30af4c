// The colour-mode plug-in (PluginIds::ColorModes).
#pragma once

namespace Lumira {

class IColorControl3dLutOnly {
public:
    virtual ~IColorControl3dLutOnly() = default;

    virtual bool IsAvailable() = 0;
    // Whether the three-dimensional colour modes may be offered for the product display.
    virtual bool Is3DLutSupported() = 0;
};

} // namespace Lumira
