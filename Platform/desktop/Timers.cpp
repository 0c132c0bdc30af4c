/*
 * Sets and removes window timers in the queue of the thread that owns the window. Both functions
 * lock the desktop state first and the queue second, an order that other code taking both must
 * follow to avoid deadlock. Each call is logged after the locks are released, whether it succeeded
 * or not.
 */
#include "Platform/desktop/Timers.h"

#include "Platform/core/Clock.h"
#include "Platform/core/LastError.h"
#include "Platform/desktop/DesktopErrors.h"
#include "Platform/desktop/OperationLog.h"
#include "Platform/desktop/detail/DesktopState.h"

#include <algorithm>

namespace Platform {

using namespace DesktopDetail;

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT intervalMs)
{
    // An interval of 0 or 1 ms becomes 10 ms.
    const UINT interval = std::clamp(intervalMs, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    bool done = false;
    if (hwnd) {
        DesktopState& state = State();
        std::lock_guard lock(state.mutex);
        if (WindowRecord* window = state.Find(hwnd)) {
            ThreadQueue& queue = *window->queue;
            std::lock_guard queueLock(queue.mutex);
            const std::uint64_t due = GetClock().TickCount64() + interval;
            auto it = std::find_if(queue.timers.begin(), queue.timers.end(),
                                   [&](const Timer& timer) { return timer.hwnd == hwnd && timer.id == id; });
            if (it != queue.timers.end()) {
                // Setting an existing timer again restarts its period from now, so a window has at
                // most one timer per id.
                it->interval = interval;
                it->due = due;
            } else {
                queue.timers.push_back(Timer{hwnd, id, interval, due});
            }
            queue.NotifyLocked(); // its thread may be waiting for a later timer
            done = true;
        }
    }
    RecordDesktopOperation({.operation = "SetTimer", .hwnd = hwnd, .message = static_cast<UINT>(id),
                            .wParam = interval, .succeeded = done});
    if (!done) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Zero means failure, so id 0 is reported as 1. The timer itself is stored under 0, which is
    // the id KillTimer compares.
    return id != 0 ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    DWORD error = ERROR_SUCCESS;
    {
        DesktopState& state = State();
        std::lock_guard lock(state.mutex);
        WindowRecord* window = state.Find(hwnd);
        if (!hwnd || !window) {
            error = ERROR_INVALID_WINDOW_HANDLE;
        } else {
            ThreadQueue& queue = *window->queue;
            std::lock_guard queueLock(queue.mutex);
            auto removed = std::erase_if(queue.timers,
                                         [&](const Timer& timer) { return timer.hwnd == hwnd && timer.id == id; });
            // The window exists but has no such timer, which is a different error from a missing
            // window.
            if (removed == 0) {
                error = ERROR_INVALID_PARAMETER;
            }
        }
    }
    RecordDesktopOperation({.operation = "KillTimer", .hwnd = hwnd, .message = static_cast<UINT>(id),
                            .succeeded = error == ERROR_SUCCESS});
    return Outcome(error);
}

} // namespace Platform
