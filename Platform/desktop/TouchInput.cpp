/*
 * Keeps, behind one mutex, the windows registered for touch and a map of open handles, each
 * holding the touch inputs or the gesture record it was opened with. An injection stores its
 * payload under a new handle and then posts the message that carries it; the receiver reads the
 * payload back by that handle and closes it. Reading leaves the handle open, so it lives until it
 * is closed, pushed out by newer ones or dropped by a process reset.
 */
#include "Platform/desktop/TouchInput.h"

#include "Platform/core/LastError.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/desktop/DesktopErrors.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/OperationLog.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/detail/VirtualWindows.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <variant>

namespace Platform {

namespace {

using Payload = std::variant<std::vector<TOUCHINPUT>, GESTUREINFO>;

struct TouchState {
    std::mutex mutex;
    // Destroying a window does not remove its entry; the next successful RegisterTouchWindow does,
    // and IsTouchWindow asks IsWindow first.
    std::map<HWND, ULONG> registered;
    // Handle value -> what it holds; values grow, so the smallest is the oldest.
    std::map<std::uintptr_t, Payload> handles;
    // Raised by 4 before use, so the first handle is 0x7A000004. A process reset leaves it alone,
    // so a handle from before the reset does not match one opened later.
    std::uintptr_t next = 0x7A000000;
};

TouchState& State()
{
    static TouchState state;
    // The static initialiser registers the reset once, on the first call; the comma operator turns
    // the registration into the value true.
    static const bool registered = (RegisterProcessReset([] {
        std::lock_guard lock(state.mutex);
        state.registered.clear();
        state.handles.clear();
    }), true);
    (void)registered;
    return state;
}

// The caller holds state.mutex. With MaxOpenInputHandles open, the oldest is erased first, and its
// reader then gets ERROR_INVALID_HANDLE.
std::uintptr_t OpenLocked(TouchState& state, Payload payload)
{
    if (state.handles.size() >= MaxOpenInputHandles) {
        state.handles.erase(state.handles.begin());
    }
    state.next += 4;
    state.handles.emplace(state.next, std::move(payload));
    return state.next;
}

// Takes the mutex itself, so it must not be called with the lock held; the injectors call it after
// their locked block has ended.
bool CloseHandle(std::uintptr_t handle)
{
    TouchState& state = State();
    std::lock_guard lock(state.mutex);
    if (state.handles.erase(handle) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    return true;
}

// Virtual windows stand for other applications, so they are refused even where IsWindow accepts
// them.
bool IsOwnWindow(HWND hwnd)
{
    return IsWindow(hwnd) && !DesktopDetail::IsVirtualHandle(hwnd) && GetWindowThreadProcessId(hwnd, nullptr) != 0;
}

} // namespace

BOOL RegisterTouchWindow(HWND hwnd, ULONG flags)
{
    const bool ok = IsOwnWindow(hwnd);
    if (ok) {
        TouchState& state = State();
        std::lock_guard lock(state.mutex);
        std::erase_if(state.registered, [](const auto& entry) { return !IsWindow(entry.first); });
        state.registered[hwnd] = flags;
    } else {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    }
    RecordDesktopOperation({.operation = "RegisterTouchWindow", .hwnd = hwnd, .wParam = flags, .succeeded = ok});
    return ok ? TRUE : FALSE;
}

BOOL UnregisterTouchWindow(HWND hwnd)
{
    bool ok = false;
    {
        // The block ends the lock before the error is set and the operation recorded.
        TouchState& state = State();
        std::lock_guard lock(state.mutex);
        ok = state.registered.erase(hwnd) != 0;
    }
    if (!ok) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    }
    RecordDesktopOperation({.operation = "UnregisterTouchWindow", .hwnd = hwnd, .succeeded = ok});
    return ok ? TRUE : FALSE;
}

BOOL IsTouchWindow(HWND hwnd, ULONG* flags)
{
    if (!IsWindow(hwnd)) {
        return FALSE;
    }
    TouchState& state = State();
    std::lock_guard lock(state.mutex);
    const auto found = state.registered.find(hwnd);
    if (found == state.registered.end()) {
        return FALSE;
    }
    if (flags) {
        *flags = found->second;
    }
    return TRUE;
}

BOOL GetTouchInputInfo(HTOUCHINPUT input, UINT count, TOUCHINPUT* inputs, int size)
{
    if (!inputs || count == 0 || size != static_cast<int>(sizeof(TOUCHINPUT))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    TouchState& state = State();
    std::lock_guard lock(state.mutex);
    const auto found = state.handles.find(reinterpret_cast<std::uintptr_t>(input));
    // get_if gives null for the other kind of payload, so a gesture handle is refused here just
    // like an unknown one.
    const auto* held = found == state.handles.end() ? nullptr : std::get_if<std::vector<TOUCHINPUT>>(&found->second);
    if (!held) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A count of 5 on a handle with 2 inputs copies 2 and still succeeds.
    std::copy_n(held->begin(), std::min<std::size_t>(count, held->size()), inputs);
    return TRUE;
}

BOOL CloseTouchInputHandle(HTOUCHINPUT input)
{
    return CloseHandle(reinterpret_cast<std::uintptr_t>(input)) ? TRUE : FALSE;
}

BOOL GetGestureInfo(HGESTUREINFO gesture, GESTUREINFO* info)
{
    if (!info || info->cbSize != sizeof(GESTUREINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    TouchState& state = State();
    std::lock_guard lock(state.mutex);
    const auto found = state.handles.find(reinterpret_cast<std::uintptr_t>(gesture));
    const auto* held = found == state.handles.end() ? nullptr : std::get_if<GESTUREINFO>(&found->second);
    if (!held) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *info = *held;
    return TRUE;
}

BOOL CloseGestureInfoHandle(HGESTUREINFO gesture)
{
    return CloseHandle(reinterpret_cast<std::uintptr_t>(gesture)) ? TRUE : FALSE;
}

BOOL InjectTouchInputs(HWND hwnd, const std::vector<TOUCHINPUT>& inputs, std::optional<WORD> claimedCount)
{
    if (inputs.empty() || inputs.size() > MaxTouchInputs || !IsTouchWindow(hwnd, nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    TouchState& state = State();
    std::uintptr_t handle = 0;
    {
        // The payload must be stored before the post, since the receiving thread may read it at
        // once.
        std::lock_guard lock(state.mutex);
        handle = OpenLocked(state, inputs);
    }
    const WPARAM count = claimedCount ? *claimedCount : static_cast<WORD>(inputs.size());
    if (!PostMessage(hwnd, WM_TOUCH, count, static_cast<LPARAM>(handle))) {
        // Nobody received the handle, so it is closed here or it would stay open.
        CloseHandle(handle);
        return FALSE;
    }
    return TRUE;
}

BOOL InjectGesture(HWND hwnd, const GESTUREINFO& info)
{
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    GESTUREINFO held = info;
    // Size and target are overwritten, whatever the caller's record says.
    held.cbSize = sizeof(GESTUREINFO);
    held.hwndTarget = hwnd;
    TouchState& state = State();
    std::uintptr_t handle = 0;
    {
        std::lock_guard lock(state.mutex);
        handle = OpenLocked(state, held);
    }
    if (!PostMessage(hwnd, WM_GESTURE, held.dwID, static_cast<LPARAM>(handle))) {
        CloseHandle(handle);
        return FALSE;
    }
    return TRUE;
}

LRESULT InjectGestureNotify(HWND hwnd, POINTS location)
{
    GESTURENOTIFYSTRUCT notice;
    notice.hwndTarget = hwnd;
    notice.ptsLocation = location;
    // The record lives on this stack frame, which works because SendMessage returns only after the
    // message is handled.
    return SendMessage(hwnd, WM_GESTURENOTIFY, 0, reinterpret_cast<LPARAM>(&notice));
}

std::size_t OpenInputHandlesForTest()
{
    TouchState& state = State();
    std::lock_guard lock(state.mutex);
    return state.handles.size();
}

} // namespace Platform
