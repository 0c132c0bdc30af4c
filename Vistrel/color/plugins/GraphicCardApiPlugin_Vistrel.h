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
    bool Set1DLut(std::uint32_t, const std::uint8_t*, std::size_t) override { return false; }
};

} // namespace Lumira
