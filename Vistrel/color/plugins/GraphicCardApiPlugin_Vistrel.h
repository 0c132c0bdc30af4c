// The product line's graphics-card colour plug-in: enumerates in mode 1, and
// its reset of an Intel display also resets the 3D table and the saturation.
#pragma once

#include "Vistrel/color/plugins/GraphicCardApiPlugin.h"

namespace Lumira {

class GraphicCardApiPlugin_Vistrel : public GraphicCardApiPlugin {
public:
    using GraphicCardApiPlugin::GraphicCardApiPlugin;

    int GetEnumerationMode() const override { return 1; }
    bool Reset1DLut(std::uint32_t display) override;
};

} // namespace Lumira
