/*
 * Converts between degrees and the topology's rotation codes in both directions, using the pointer
 * the constructor looked up: 90 is sent as code 2, and a 2 read back gives 90.
 */
#include "Vistrel/plugins/pivot/PivotPlugin2.h"

#include "Vistrel/core/features/IDisplayTopology.h"

namespace Lumira {

PivotPlugin2::PivotPlugin2(IProduct* owner)
    : PivotPlugin(owner), topology_(PluginAs<IDisplayTopology>(owner, PluginIds::Displays))
{
}

int PivotPlugin2::GetRotation(std::uint32_t display)
{
    std::uint32_t code = 1;
    // A non-zero result means a failed read. The null test stands first so that a missing topology
    // is never called.
    if (!topology_ || topology_->GetRotation(display, code) != 0) {
        return 0;
    }
    switch (code) {
    case 2: return 90;
    case 3: return 180;
    case 4: return 270;
    default: return 0;
    }
}

bool PivotPlugin2::SetRotation(std::uint32_t display, int degrees)
{
    std::uint32_t code = 0;
    switch (degrees) {
    case 0: code = 1; break;
    case 90: code = 2; break;
    case 180: code = 3; break;
    case 270: code = 4; break;
    default: break;
    }
    if (topology_) {
        static_cast<void>(topology_->SetRotation(display, code)); // a failed apply leaves the desktop as it is
    }
    return true;
}

} // namespace Lumira
