// Colour modes of the product display.
#pragma once

#include "Vistrel/core/plugins/PlugInBase.h"
#include "Vistrel/core/features/IColorControl3dLutOnly.h"

namespace Lumira {

class ColorControlPlugin3D : public PlugInBase, public IColorControl3dLutOnly {
public:
    static constexpr PluginID Id = PluginIds::ColorModes;

    explicit ColorControlPlugin3D(IProduct* owner);

    bool GetName(std::string& name) const override;
    // A holder until the plug-in is built: every operation below does nothing.
    bool IsImplemented() const override { return false; }
    bool IsAvailable() override { return false; }
    void SetColorMode(std::uint32_t, const std::string&) override {}
    bool Is3DLutSupported() override { return false; }
};

} // namespace Lumira
