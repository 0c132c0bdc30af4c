/*
 * Keeps hot-key registrations in the shared desktop state and turns a simulated press into a
 * WM_HOTKEY message on the owning thread's queue. Registering and unregistering first settle who
 * owns the key, then change the list under the desktop mutex, and log the outcome once that lock
 * is released. A press finds the registration by its combination and posts to the queue stored
 * with it.
 */
#include "Platform/desktop/HotKeys.h"

#include "Platform/core/Clock.h"
#include "Platform/core/LastError.h"
#include "Platform/desktop/DesktopErrors.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/OperationLog.h"
#include "Platform/desktop/ThreadIds.h"
#include "Platform/desktop/detail/DesktopState.h"

#include <algorithm>

namespace Platform {

using namespace DesktopDetail;

namespace {

constexpr UINT KnownModifiers = MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN | MOD_NOREPEAT;

// Null with `error` set unless `hwnd` is null or a window of the calling thread.
std::shared_ptr<ThreadQueue> OwnerQueueLocked(DesktopState& state, HWND hwnd, DWORD* error)
{
    // A null window is no error: `error` stays unset and the caller uses the calling thread's own
    // queue.
    if (!hwnd) {
        return nullptr;
    }
    WindowRecord* window = state.Find(hwnd);
    if (!window) {
        *error = ERROR_INVALID_WINDOW_HANDLE;
    } else if (window->threadId != GetCurrentThreadId()) {
        *error = ERROR_WINDOW_OF_OTHER_THREAD;
    } else {
        return window->queue;
    }
    return nullptr;
}

} // namespace

BOOL RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT virtualKey)
{
    std::shared_ptr<ThreadQueue> current = CurrentQueue();
    DWORD error = ERROR_SUCCESS;
    // MOD_NOREPEAT takes no part in the identity of a key: 0x4002 and 0x0002 both become 0x0002
    // and so compete for the same combination.
    const UINT combination = modifiers & ~MOD_NOREPEAT;
    {
        DesktopState& state = State();
        std::lock_guard lock(state.mutex);
        std::shared_ptr<ThreadQueue> queue = hwnd ? OwnerQueueLocked(state, hwnd, &error) : current;
        // An ownership error found above is kept; the flags are judged only when there is none.
        if (error == ERROR_SUCCESS && (modifiers & ~KnownModifiers) != 0) {
            error = ERROR_INVALID_FLAGS;
        }
        if (error == ERROR_SUCCESS) {
            // A second registration of one window's id is kept beside the first, as
            // the system does; only the key combination must be free.
            bool taken = std::any_of(state.hotKeys.begin(), state.hotKeys.end(), [&](const HotKey& key) {
                // Compared across all windows and threads, since the combination is global; the id
                // and the owner play no part.
                return key.modifiers == combination && key.virtualKey == virtualKey;
            });
            if (taken) {
                error = ERROR_HOTKEY_ALREADY_REGISTERED;
            } else {
                state.hotKeys.push_back(HotKey{hwnd, id, combination, virtualKey, queue});
            }
        }
    }
    // Logged on failure too, with the modifiers as passed in, MOD_NOREPEAT included.
    RecordDesktopOperation({.operation = "RegisterHotKey", .hwnd = hwnd, .message = static_cast<UINT>(id),
                            .wParam = modifiers, .lParam = static_cast<LPARAM>(virtualKey),
                            .succeeded = error == ERROR_SUCCESS});
    return Outcome(error);
}

BOOL UnregisterHotKey(HWND hwnd, int id)
{
    std::shared_ptr<ThreadQueue> current = CurrentQueue();
    DWORD error = ERROR_SUCCESS;
    {
        DesktopState& state = State();
        std::lock_guard lock(state.mutex);
        if (hwnd) {
            // Called only for the error it may set; the queue is not needed to find the
            // registration.
            OwnerQueueLocked(state, hwnd, &error);
        }
        if (error == ERROR_SUCCESS) {
            // The oldest registration of the id goes first.
            auto it = std::find_if(state.hotKeys.begin(), state.hotKeys.end(), [&](const HotKey& key) {
                // Ids of null-window registrations are separate for each thread, so the stored
                // queue must also be the caller's. For a real window the ownership check above has
                // already settled the thread.
                return key.hwnd == hwnd && key.id == id && (hwnd || key.queue.lock() == current);
            });
            if (it == state.hotKeys.end()) {
                error = ERROR_HOTKEY_NOT_REGISTERED;
            } else {
                state.hotKeys.erase(it);
            }
        }
    }
    RecordDesktopOperation({.operation = "UnregisterHotKey", .hwnd = hwnd, .message = static_cast<UINT>(id),
                            .succeeded = error == ERROR_SUCCESS});
    return Outcome(error);
}

bool PressHotKeyForTest(UINT modifiers, UINT virtualKey)
{
    const UINT combination = modifiers & ~MOD_NOREPEAT;
    DesktopState& state = State();
    std::lock_guard lock(state.mutex);
    for (const HotKey& key : state.hotKeys) {
        if (key.modifiers != combination || key.virtualKey != virtualKey) {
            continue;
        }
        // The search ends at the first match, as registration lets a combination in only once. If
        // its queue no longer exists, the press is not delivered.
        std::shared_ptr<ThreadQueue> queue = key.queue.lock();
        if (!queue) {
            return false;
        }
        // The queue's mutex is taken inside the desktop mutex; code that needs both must keep this
        // order or risk a deadlock.
        std::lock_guard queueLock(queue->mutex);
        if (queue->closed || queue->posted.size() >= MaxPostedMessages) {
            return false;
        }
        // The low word holds the modifiers and the high word the key: MOD_ALT | MOD_CONTROL
        // (0x0003) with key 0x41 gives lParam 0x00410003.
        queue->posted.push_back(MSG{key.hwnd, WM_HOTKEY, static_cast<WPARAM>(key.id),
                                    MAKELPARAM(static_cast<WORD>(combination), static_cast<WORD>(virtualKey)),
                                    GetClock().TickCount32(), {}});
        queue->NotifyLocked();
        return true;
    }
    return false;
}

} // namespace Platform
