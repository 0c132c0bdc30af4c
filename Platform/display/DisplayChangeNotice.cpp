/*
 * Finds the primary output's desktop size in the current machine and posts it to all top-level
 * windows, so it must run after the machine has been updated.
 */
#include "Platform/display/DisplayChangeNotice.h"

#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/WindowMessages.h"
#include "Platform/machine/CurrentMachine.h"

namespace Platform {

void AnnounceDisplayChange()
{
    constexpr WPARAM BitsPerPixel = 32;
    LONG width = 0;
    LONG height = 0;
    const auto machine = CurrentMachine();
    for (const auto& adapter : machine->adapters) {
        for (const auto& output : adapter.outputs) {
            if (output.primary && output.attachedToDesktop) {
                width = output.desktop.right - output.desktop.left;
                height = output.desktop.bottom - output.desktop.top;
            }
        }
    }
    // Height in the high word, width in the low: 1920 x 1080 gives 0x04380780. Without an attached
    // primary it is 0.
    const auto size = static_cast<LPARAM>((static_cast<DWORD>(height & 0xFFFF) << 16) | (width & 0xFFFF));
    // No window to hear it is no failure of the change.
    static_cast<void>(PostMessage(HWND_BROADCAST, WM_DISPLAYCHANGE, BitsPerPixel, size));
}

} // namespace Platform
