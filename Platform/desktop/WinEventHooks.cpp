/*
 * Keeps a process-wide table of event hooks and one event queue per installing thread, both behind
 * a single mutex. RaiseWinEvent matches an event against the hooks, appends one entry per matching
 * hook to the installing thread's queue and posts that thread a delivery message.
 * DeliverWinEvents, run on that thread, takes the entries out in order and calls the procedures.
 * Posting and procedure calls happen with the mutex released, so a procedure may itself install,
 * remove or raise.
 */
#include "Platform/desktop/WinEventHooks.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/core/LastError.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/ThreadIds.h"

#include <deque>
#include <map>
#include <mutex>
#include <vector>

namespace Platform {

namespace {

struct Hook {
    DWORD min = 0;
    DWORD max = 0;
    WINEVENTPROC procedure = nullptr;
    DWORD flags = 0;
    DWORD threadId = 0;
};

struct QueuedEvent {
    std::uintptr_t hook = 0;
    DWORD event = 0;
    HWND hwnd = nullptr;
    LONG idObject = 0;
    LONG idChild = 0;
    DWORD eventThread = 0;
    DWORD eventTime = 0;
};

struct HookState {
    std::mutex mutex;
    std::map<std::uintptr_t, Hook> hooks;
    // Counts up and is not set back by a reset, so a stale handle cannot match a newer hook.
    std::uintptr_t next = 0x4E00;
    std::map<DWORD, std::deque<QueuedEvent>> queued; // by installing thread
};

HookState& State()
{
    static HookState state;
    // A static initializer runs once, so the reset is registered on first use, before a hook can
    // exist.
    static const bool registered = (RegisterProcessReset([] { ResetWinEventHooksForTest(); }), true);
    (void)registered;
    return state;
}

} // namespace

HWINEVENTHOOK SetWinEventHook(DWORD eventMin, DWORD eventMax, HMODULE, WINEVENTPROC procedure, DWORD, DWORD,
                              DWORD flags)
{
    if (procedure == nullptr || eventMin > eventMax) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const std::uintptr_t handle = state.next++;
    // The caller's thread id picks the queue that later events for this hook go to.
    state.hooks[handle] = Hook{eventMin, eventMax, procedure, flags, GetCurrentThreadId()};
    return reinterpret_cast<HWINEVENTHOOK>(handle);
}

BOOL UnhookWinEvent(HWINEVENTHOOK hook)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const auto value = reinterpret_cast<std::uintptr_t>(hook);
    if (state.hooks.erase(value) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Events queued for a removed hook are never delivered.
    for (auto& [thread, events] : state.queued) {
        std::erase_if(events, [value](const QueuedEvent& e) { return e.hook == value; });
    }
    return TRUE;
}

std::size_t ActiveWinEventHookCount()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.hooks.size();
}

void RaiseWinEvent(DWORD event, HWND hwnd, LONG idObject, LONG idChild, DWORD eventThread, DWORD eventTime,
                   bool ownProcess)
{
    // Filled under the lock and used after it. A thread with two matching hooks is listed twice
    // and gets two messages; the first delivery can drain both events and the second then finds
    // the queue empty.
    std::vector<DWORD> wake;
    {
        auto& state = State();
        std::lock_guard lock(state.mutex);
        for (const auto& [handle, hook] : state.hooks) {
            // Both ends of the range count: a hook for 0x000A to 0x000B takes both move-size
            // events.
            if (event < hook.min || event > hook.max || (ownProcess && (hook.flags & WINEVENT_SKIPOWNPROCESS))) {
                continue;
            }
            state.queued[hook.threadId].push_back(
                QueuedEvent{handle, event, hwnd, idObject, idChild, eventThread, eventTime});
            wake.push_back(hook.threadId);
        }
    }
    for (DWORD thread : wake) {
        // A thread whose queue is gone has ended, and its hooks with it.
        static_cast<void>(PostThreadMessage(thread, WM_WINEVENT_DELIVERY, 0, 0));
    }
}

void DeliverWinEvents()
{
    const DWORD self = GetCurrentThreadId();
    // Takes one event per turn and locks anew each time, so events that a procedure raises for
    // this thread are run in the same call.
    for (;;) {
        QueuedEvent next;
        WINEVENTPROC procedure = nullptr;
        {
            auto& state = State();
            std::lock_guard lock(state.mutex);
            auto found = state.queued.find(self);
            if (found == state.queued.end() || found->second.empty()) {
                return;
            }
            next = found->second.front();
            found->second.pop_front();
            const auto hook = state.hooks.find(next.hook);
            if (hook == state.hooks.end()) {
                continue;
            }
            procedure = hook->second.procedure;
        }
        procedure(reinterpret_cast<HWINEVENTHOOK>(next.hook), next.event, next.hwnd, next.idObject, next.idChild,
                  next.eventThread, next.eventTime);
    }
}

void ResetWinEventHooksForTest()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.hooks.clear();
    state.queued.clear();
}

} // namespace Platform
