// Colour through the graphics card's library.
#pragma once

#include "Vistrel/core/plugins/PlugInBase.h"

namespace Lumira {

class GraphicCardApiPlugin_Vistrel : public PlugInBase {
public:
    static constexpr PluginID Id = 41;

    explicit GraphicCardApiPlugin_Vistrel(IProduct* owner);

    bool GetName(std::string& name) const override;
};

} // namespace Lumira
