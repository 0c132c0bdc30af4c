/*
 * Keeps a copy of each window's gesture entries in a map under one mutex, which the process reset
 * empties. Setting checks the window and the arguments, drops entries of vanished windows and
 * replaces the window's list; getting copies the list back out.
 */
#include "Platform/desktop/GestureConfig.h"

#include "Platform/core/LastError.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/desktop/DesktopErrors.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/detail/VirtualWindows.h"

#include <map>
#include <mutex>

namespace Platform {

namespace {

struct Configs {
    std::mutex mutex;
    std::map<HWND, std::vector<GESTURECONFIG>> windows;
};

Configs& State()
{
    static Configs state;
    static const bool registered = (RegisterProcessReset([] {
        std::lock_guard lock(state.mutex);
        state.windows.clear();
    }), true);
    (void)registered;
    return state;
}

} // namespace

BOOL SetGestureConfig(HWND hwnd, DWORD, UINT count, const GESTURECONFIG* config, UINT size)
{
    // The window is checked before the arguments, so a bad window with a bad array reports the
    // window error.
    if (!IsWindow(hwnd) || DesktopDetail::IsVirtualHandle(hwnd) || GetWindowThreadProcessId(hwnd, nullptr) == 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (count == 0 || config == nullptr || size != sizeof(GESTURECONFIG)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Configs& state = State();
    std::lock_guard lock(state.mutex);
    // Handles are never reused: entries of windows that went are only dropped.
    std::erase_if(state.windows, [](const auto& entry) { return !IsWindow(entry.first); });
    // Copies the entries, so the caller's array need not outlive the call; an earlier list is
    // replaced, not extended.
    state.windows[hwnd].assign(config, config + count);
    return TRUE;
}

bool GetGestureConfig(HWND hwnd, std::vector<GESTURECONFIG>& config)
{
    Configs& state = State();
    std::lock_guard lock(state.mutex);
    const auto found = state.windows.find(hwnd);
    // Entries are swept only when some window is set, so one can outlast its window and has to be
    // checked here too. On false, `config` is left untouched.
    if (found == state.windows.end() || !IsWindow(hwnd)) {
        return false;
    }
    config = found->second;
    return true;
}

} // namespace Platform
