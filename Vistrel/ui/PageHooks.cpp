/*
 * Puts PageWindowProc in front of a page window's own procedure and keeps the replaced one in a
 * locked map. Hooking records the entry, PageWindowProc looks it up for messages it does not end
 * itself, and unhooking restores the procedure and removes the entry. The key filter is separate:
 * it shares no state with the hook and judges a message by its values alone.
 */
#include "Vistrel/ui/PageHooks.h"

#include "Vistrel/ui/DragDropHelper.h"
#include "Vistrel/ui/PageGestures.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/desktop/GestureConfig.h"
#include "Platform/desktop/TouchInput.h"
#include "Platform/desktop/Window.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>

namespace Lumira {

namespace {

constexpr UINT FirstKeyMessage = 0x0100;
constexpr UINT LastKeyMessage = 0x0109;
constexpr WPARAM F5Key = 116;
constexpr WPARAM ControlKey = 17;
// Scroll Lock, OEM plus and minus, the browser keys (back, forward, refresh,
// stop, search, favorites, home) and the zoom key, whatever the message.
constexpr std::array<WPARAM, 11> BrowserKeys{145, 187, 189, 166, 167, 168, 169, 170, 171, 172, 251};
// A window the map does not know has nothing to pass on to.
constexpr LRESULT Unpassed = 1;

struct Hooks {
    std::mutex mutex;
    std::map<HWND, WNDPROC> replaced;
};

Hooks& State()
{
    static Hooks state;
    // The second static makes the registration run once, on first use; the comma expression only
    // supplies a value to initialize it with. The reset empties the map but does not restore any
    // window's procedure.
    static const bool registered = (Platform::RegisterProcessReset([] {
        std::lock_guard lock(state.mutex);
        state.replaced.clear();
    }), true);
    (void)registered;
    return state;
}

WNDPROC ReplacedProc(HWND window)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const auto found = state.replaced.find(window);
    return found == state.replaced.end() ? nullptr : found->second;
}

LRESULT PassOn(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // ReplacedProc returns a copy and releases the lock before the call. The replaced procedure
    // may cause further messages that come back here on the same thread, and locking the mutex
    // again while holding it would be undefined.
    const WNDPROC previous = ReplacedProc(window);
    return previous != nullptr ? Platform::CallWindowProc(previous, window, message, wParam, lParam) : Unpassed;
}

} // namespace

bool IsKeyMessage(UINT message) { return message >= FirstKeyMessage && message <= LastKeyMessage; }

int FilterPageKey(const MSG& message)
{
    // The message test matters: in WM_CHAR, 116 is the letter "t", which must still reach the
    // page.
    if (message.message == WM_KEYDOWN && (message.wParam == F5Key || message.wParam == ControlKey)) {
        return 0;
    }
    if (std::find(BrowserKeys.begin(), BrowserKeys.end(), message.wParam) != BrowserKeys.end()) {
        return 0;
    }
    return -1;
}

LRESULT PageWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_TOUCH:
        return 1;
    case WM_GESTURE:
        // A swallowed gesture's handle is already closed, so the message must end here and not be
        // passed on.
        if (SwallowPageGesture(lParam)) {
            return 1;
        }
        break;
    case WM_GESTURENOTIFY: {
        // One entry with id 0 and GC_ALLGESTURES enables all gestures at once. The message is
        // still passed on afterwards.
        const GESTURECONFIG all{0, GC_ALLGESTURES, 0};
        static_cast<void>(Platform::SetGestureConfig(window, 0, 1, &all, sizeof all)); // the defaults stay otherwise
        break;
    }
    default:
        break;
    }
    return PassOn(window, message, wParam, lParam);
}

void HookPageWindow(HWND dialog)
{
    const HWND page = DragDropHelper::FindInnermostChild(dialog);
    if (!Platform::IsWindow(page)) {
        return;
    }
    auto& state = State();
    // The swap and its record share one lock, so a lookup cannot fall between them and find no
    // entry.
    std::lock_guard lock(state.mutex);
    // Handles are never reused: a window that went without its unhook is only dropped.
    std::erase_if(state.replaced, [](const auto& entry) { return !Platform::IsWindow(entry.first); });
    const auto previous = reinterpret_cast<WNDPROC>(
        Platform::SetWindowLongPtr(page, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PageWindowProc)));
    // On a second hooking the previous procedure is PageWindowProc itself; recording it would make
    // PassOn call back into it without end. A null result leaves nothing to record.
    if (previous != nullptr && previous != &PageWindowProc) {
        state.replaced.emplace(page, previous);
    }
}

void UnhookPageWindow(HWND dialog)
{
    const HWND page = DragDropHelper::FindInnermostChild(dialog);
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const auto found = state.replaced.find(page);
    // A page window without an entry is left alone, so unhooking twice changes nothing.
    if (found == state.replaced.end()) {
        return;
    }
    // A window that went has no procedure to take back.
    static_cast<void>(Platform::SetWindowLongPtr(page, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(found->second)));
    state.replaced.erase(found);
}

bool IsPageWindowHooked(HWND dialog)
{
    const HWND page = DragDropHelper::FindInnermostChild(dialog);
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // Tells what the map records; the window's current procedure is not asked for.
    return state.replaced.count(page) != 0;
}

} // namespace Lumira
