// The pivot plug-in that reads and sets a display's rotation through the
// displays plug-in's topology (its configuration paths) rather than through
// the current display mode.
#pragma once

#include "Vistrel/plugins/pivot/PivotPlugin.h"

namespace Lumira {

class IDisplayTopology;

class PivotPlugin2 : public PivotPlugin {
public:
    // The topology is looked up here, once; none without the displays plug-in.
    explicit PivotPlugin2(IProduct* owner);

    // Degrees of the display's path: codes 1 to 4 are 0, 90, 180 and 270;
    // anything else, or a path that cannot be read, is 0.
    int GetRotation(std::uint32_t display) override;
    // 0, 90, 180 and 270 become codes 1 to 4; any other angle code 0, which
    // the topology applies as 0 degrees. Always true.
    bool SetRotation(std::uint32_t display, int degrees) override;

private:
    IDisplayTopology* topology_ = nullptr;
};

} // namespace Lumira
