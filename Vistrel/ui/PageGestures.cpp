/*
 * Reads the gesture behind a message's handle and decides whether the page may have it.
 */
#include "Vistrel/ui/PageGestures.h"

#include "Vistrel/core/diagnostics/DebugPrint.h"

#include "Platform/desktop/TouchInput.h"

namespace Lumira {

bool SwallowPageGesture(LPARAM gesture)
{
    const auto handle = reinterpret_cast<HGESTUREINFO>(gesture);
    GESTUREINFO info;
    if (!Platform::GetGestureInfo(handle, &info)) {
        // Id 0 matches no case below, so an unreadable gesture goes on to the page.
        info.dwID = 0;
    }
    const int id = static_cast<int>(info.dwID);
    if (info.dwID == GID_ZOOM || info.dwID == GID_TWOFINGERTAP || info.dwID == GID_PRESSANDTAP) {
        DebugPrintW("GID = %d\n", id);
        // Whoever consumes the message must close the handle; on the other path it stays open for
        // the next procedure.
        Platform::CloseGestureInfoHandle(handle);
        return true;
    }
    if (info.dwID == GID_PAN) {
        DebugPrintW("[GID_PAN] x = %d, y= %d.\n", static_cast<int>(info.ptsLocation.x),
                    static_cast<int>(info.ptsLocation.y));
    }
    DebugPrintW("GID = %d\n", id);
    return false;
}

} // namespace Lumira
