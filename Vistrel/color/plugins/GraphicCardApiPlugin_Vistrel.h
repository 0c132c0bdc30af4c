// Colour through the graphics card's library.
#pragma once

#include "Vistrel/core/features/IColorGraphicAPI.h"
#include "Vistrel/core/plugins/PlugInBase.h"

namespace Lumira {

class GraphicCardApiPlugin_Vistrel : public PlugInBase, public IColorGraphicAPI {
public:
    static constexpr PluginID Id = PluginIds::GraphicsColour;

    explicit GraphicCardApiPlugin_Vistrel(IProduct* owner);

    bool GetName(std::string& name) const override;
    bool IsImplemented() const override { return false; }
    bool IsDisplaySupported(std::uint32_t) override { return false; }
    bool Is3DLutSupported(std::uint32_t) override { return false; }
    bool Set1DLut(std::uint32_t, const std::uint8_t*, std::size_t) override { return false; }
    bool Set3DLut(std::uint32_t, const std::uint8_t*, std::size_t) override { return false; }
    bool SetSaturation(std::uint32_t, double) override { return false; }
    bool IsSaturationSupported(std::uint32_t) override { return false; }
    bool ReservedQuery(std::uint32_t) override { return false; }
    bool IsPartialSaturationSupported(std::uint32_t) override { return false; }
    void ReservedNotify() override {}
    bool Reset1DLut(std::uint32_t) override { return false; }
    bool Reset3DLut(std::uint32_t) override { return false; }
    std::uint32_t GetVendorKind(std::uint32_t) override { return 0; }
};

} // namespace Lumira
