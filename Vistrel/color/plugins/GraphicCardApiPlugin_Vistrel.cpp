/*
 * Resets a display's colour state by sending neutral tables through the base class's setters, with
 * extra steps for the Intel kinds.
 */
#include "Vistrel/color/plugins/GraphicCardApiPlugin_Vistrel.h"

#include "Vistrel/color/plugins/LutForms.h"

namespace Lumira {

bool GraphicCardApiPlugin_Vistrel::Reset1DLut(std::uint32_t display)
{
    if (!IsReady()) {
        return false;
    }
    const std::uint32_t kind = GetVendorKind(display);
    const auto identity = LutForms::IdentityRamps();
    if (kind == KindIntel || kind == KindIgcl06 || kind == KindIgcl10) {
        if (Is3DLutSupported(display)) {
            static_cast<void>(Reset3DLut(display));
        }
        static_cast<void>(Set1DLut(display, identity.data(), identity.size()));
        static_cast<void>(SetSaturation(display, 0.0));
    } else {
        static_cast<void>(Set1DLut(display, identity.data(), identity.size()));
    }
    // The setters' answers are dropped, so true says only that the plug-in was ready, not that a
    // table was accepted.
    return true;
}

} // namespace Lumira
