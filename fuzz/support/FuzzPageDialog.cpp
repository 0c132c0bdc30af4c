/*
 * Creates the popup window and, between inputs, returns it to its starting state: the calling
 * thread's queue is drained, the window moved back, and the log cleared. Both functions take the
 * rectangle from the same constant.
 */
#include "fuzz/support/FuzzPageDialog.h"

#include "fuzz/support/FuzzStateRoot.h"

#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/OperationLog.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/desktop/WindowPosition.h"

#include <utility>

namespace Fuzz {

PageDialogGui MakePageDialog(const char* className)
{
    FuzzStateRoot();
    WNDCLASSEX windowClass;
    windowClass.lpfnWndProc = &Platform::DefWindowProc;
    windowClass.lpszClassName = className;
    static_cast<void>(Platform::RegisterClassEx(windowClass));
    PageDialogGui made;
    const RECT& place = kPageDialogPlace;
    // The call takes a width and height, not corners: 100, 100, 500, 400 becomes 400 by 300.
    made.window = Platform::CreateWindowEx(0, className, "page", WS_POPUP, place.left, place.top,
                                           place.right - place.left, place.bottom - place.top, nullptr, nullptr,
                                           nullptr, nullptr);
    return made;
}

void ResetPageDialog(const PageDialogGui& gui)
{
    // A paint is made, not posted, and comes back until painted: it is left out.
    constexpr int kMessagesPerInput = 256;
    MSG message;
    // The two ranges meet on either side of WM_PAINT (15): 0 to 14, then 16 upwards. The limit
    // counts per range, so one reset removes at most 512 messages.
    for (const auto& [first, last] : {std::pair<UINT, UINT>{0, WM_PAINT - 1}, {WM_PAINT + 1, 0xFFFFFFFFu}}) {
        for (int i = 0; i < kMessagesPerInput && Platform::PeekMessage(&message, nullptr, first, last, PM_REMOVE); ++i) {
        }
    }
    const RECT& place = kPageDialogPlace;
    static_cast<void>(Platform::SetWindowPos(gui.window, nullptr, place.left, place.top, place.right - place.left,
                                             place.bottom - place.top, SWP_NOZORDER));
    // Last, so that whatever the reset itself logged goes too.
    Platform::ClearDesktopOperations();
}

} // namespace Fuzz
