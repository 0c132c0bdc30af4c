/*
 * Keeps one process-wide record of windows, classes, hot keys and per-thread message queues, and
 * delivers messages between threads. A thread gets its queue from `CurrentQueue`, which registers
 * it under the thread's id; a thread-local holder takes it down again when the thread ends. A
 * message from another thread is run by `RunSentMessage`, which calls the window's procedure and
 * records the outcome, and `Complete` then wakes the sender through the sender's own queue.
 * Methods ending in `Locked`, and the two `Find` methods, read shared maps without locking, so the
 * caller must already hold the desktop's lock.
 */
#include "Platform/desktop/detail/DesktopState.h"

#include "Platform/desktop/SharedWindows.h"

#include "Platform/core/LastError.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"
#include "Platform/desktop/DesktopErrors.h"
#include "Platform/desktop/ThreadIds.h"

#include <algorithm>

namespace Platform::DesktopDetail {

namespace {

// The message's lock is dropped before the sender's queue lock is taken, because the lock order
// puts a queue before a sent message; nesting them here would invert it. State and result change
// under one hold, so a waiting sender never sees one without the other.
void Complete(SentMessage& sent, SentMessage::State state, LRESULT result)
{
    {
        std::lock_guard lock(sent.mutex);
        sent.state = state;
        sent.result = result;
    }
    // The sender is held weakly: if its queue is already gone, there is nobody left to wake.
    if (auto sender = sent.sender.lock()) {
        std::lock_guard lock(sender->mutex);
        sender->NotifyLocked();
    }
}

// Runs when a thread ends: its windows and hot keys go, and whoever still waits
// on a message sent to it is told it failed.
void ReleaseThread(const std::shared_ptr<ThreadQueue>& queue)
{
    DesktopState& state = State();
    std::deque<std::shared_ptr<SentMessage>> orphans;
    // Handles are gathered first and erased afterwards, since erasing from the map while the loop
    // walks it would invalidate the iterator.
    std::vector<HWND> gone;
    {
        std::lock_guard lock(state.mutex);
        for (auto& [key, window] : state.windows) {
            if (window.threadId == queue->threadId) {
                // The whole subtree goes, so a child window made by another thread is removed
                // along with its parent.
                for (HWND h : state.SubtreeLocked(window.handle)) {
                    gone.push_back(h);
                }
            }
        }
        for (HWND h : gone) {
            state.EraseLocked(h); // a window listed twice is simply not found the second time
        }
        std::erase_if(state.hotKeys, [&](const HotKey& key) {
            auto owner = key.queue.lock();
            // Entries whose queue has already expired are swept out here too.
            return !owner || owner == queue;
        });
        auto it = state.queues.find(queue->threadId);
        // The system can reuse a thread id, so the entry is removed only if it still holds this
        // very queue and not a newer thread's.
        if (it != state.queues.end() && it->second == queue) {
            state.queues.erase(it);
        }
        std::lock_guard queueLock(queue->mutex);
        queue->closed = true;
        // Taking the sent messages in the same hold that sets `closed` leaves no gap in which the
        // queue is marked as ended but still lists them.
        orphans.swap(queue->sent);
        queue->posted.clear();
        queue->timers.clear();
        queue->NotifyLocked();
    }
    // From here on the desktop's lock is free, as `WindowChanged` requires and as `Complete` needs
    // for taking the senders' queue locks.
    for (HWND h : gone) {
        WindowChanged(h, WindowChange::Gone);
    }
    for (auto& sent : orphans) {
        bool queued;
        {
            std::lock_guard lock(sent->mutex);
            // Only messages still waiting are failed; one that was withdrawn keeps the state its
            // sender gave it.
            queued = sent->state == SentMessage::State::Queued;
        }
        if (queued) {
            Complete(*sent, SentMessage::State::Failed, 0);
        }
    }
}

// Its destructor is the hook for thread exit. A thread that never asked for a queue holds null
// here and has nothing to release.
struct ThreadQueueHolder {
    std::shared_ptr<ThreadQueue> queue;
    ~ThreadQueueHolder()
    {
        if (queue) {
            ReleaseThread(queue);
        }
    }
};

thread_local ThreadQueueHolder t_queue;

// An empty desktop: no windows, classes or hot keys, and the queue of every
// thread still alive emptied. Handles and atoms keep counting up, so one kept
// from before never names something new.
void ResetDesktop(DesktopState& state)
{
    // Collected under the locks but completed after them: `Complete` locks the sender's queue,
    // which may be one of those being emptied, and a `std::mutex` cannot be locked twice by one
    // thread.
    std::deque<std::shared_ptr<SentMessage>> orphans;
    {
        std::lock_guard lock(state.mutex);
        state.windows.clear();
        state.classes.clear();
        state.hotKeys.clear();
        state.foreground = nullptr;
        state.foregroundRefused = false;
        // The queues are emptied in place and stay registered, because each living thread's
        // `t_queue` still points at its own.
        for (auto& [threadId, queue] : state.queues) {
            std::lock_guard queueLock(queue->mutex);
            orphans.insert(orphans.end(), queue->sent.begin(), queue->sent.end());
            queue->sent.clear();
            queue->posted.clear();
            queue->timers.clear();
            queue->quitPosted = false;
            queue->quitCode = 0;
            queue->NotifyLocked();
        }
    }
    for (auto& sent : orphans) {
        Complete(*sent, SentMessage::State::Failed, 0);
    }
}

} // namespace

DesktopState& State()
{
    // Initialising a local static is thread-safe, so the state is made once and its reset is
    // registered once, whichever thread comes first.
    static DesktopState* state = [] {
        auto* made = new DesktopState;
        RegisterProcessReset([made] { ResetDesktop(*made); });
        return made;
    }();
    return *state;
}

std::shared_ptr<ThreadQueue> CurrentQueue()
{
    if (!t_queue.queue) {
        auto queue = std::make_shared<ThreadQueue>(GetCurrentThreadId());
        DesktopState& state = State();
        std::lock_guard lock(state.mutex);
        // Assignment replaces an entry left under a reused thread id.
        state.queues[queue->threadId] = queue;
        t_queue.queue = std::move(queue);
    }
    return t_queue.queue;
}

// Asking for the calling thread's own id creates its queue on demand; another thread's id is only
// looked up.
std::shared_ptr<ThreadQueue> QueueOf(DWORD threadId)
{
    if (threadId == GetCurrentThreadId()) {
        return CurrentQueue();
    }
    DesktopState& state = State();
    std::lock_guard lock(state.mutex);
    auto it = state.queues.find(threadId);
    return it == state.queues.end() ? nullptr : it->second;
}

// The pointer leads into the map, so it is good only while the desktop's lock is held and the
// record is not erased.
WindowRecord* DesktopState::Find(HWND hwnd)
{
    auto it = windows.find(Key(hwnd));
    return it == windows.end() ? nullptr : &it->second;
}

// The result points into a vector, so adding or removing a class can invalidate it.
ClassRecord* DesktopState::FindClass(std::string_view name)
{
    for (auto& record : classes) {
        if (EqualsIgnoreCase(record.data.lpszClassName, name)) {
            return &record;
        }
    }
    return nullptr;
}

std::vector<HWND> DesktopState::SubtreeLocked(HWND hwnd)
{
    std::vector<HWND> result;
    if (!Find(hwnd)) {
        return result;
    }
    result.push_back(hwnd);
    // The list grows while it is walked, hence an index and not an iterator. With A over B and C,
    // and B over D, it goes from A to A B C, then A B D C. Siblings keep the map's creation order.
    for (std::size_t i = 0; i < result.size(); ++i) {
        std::vector<HWND> children;
        for (auto& [key, window] : windows) {
            if (window.parent == result[i]) {
                children.push_back(window.handle);
            }
        }
        // Keep pre-order: a window's children follow it directly.
        result.insert(result.begin() + static_cast<std::ptrdiff_t>(i) + 1, children.begin(), children.end());
    }
    return result;
}

// Windows below or owned by this one are detached, not erased; a caller who wants them gone must
// collect the subtree first, as `ReleaseThread` does.
void DesktopState::EraseLocked(HWND hwnd)
{
    auto it = windows.find(Key(hwnd));
    if (it == windows.end()) {
        return;
    }
    // Copied out before the erase, which destroys the record and its reference to the queue.
    std::shared_ptr<ThreadQueue> queue = it->second.queue;
    windows.erase(it);
    UnpublishWindow(hwnd);
    for (auto& [key, window] : windows) {
        if (window.owner == hwnd) {
            window.owner = nullptr;
        }
        if (window.parent == hwnd) {
            window.parent = nullptr;
        }
    }
    std::erase_if(hotKeys, [&](const HotKey& key) { return key.hwnd == hwnd; });
    if (foreground == hwnd) {
        foreground = nullptr;
    }
    if (queue) {
        std::lock_guard lock(queue->mutex);
        std::erase_if(queue->posted, [&](const MSG& msg) { return msg.hwnd == hwnd; });
        std::erase_if(queue->timers, [&](const Timer& timer) { return timer.hwnd == hwnd; });
        // Wakes the owner so that it looks again at a queue which may now hold less than it was
        // waiting on.
        queue->NotifyLocked();
    }
}

LRESULT InvokeWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool* delivered)
{
    WNDPROC proc = nullptr;
    {
        DesktopState& state = State();
        std::lock_guard lock(state.mutex);
        WindowRecord* window = state.Find(hwnd);
        if (!window) {
            if (delivered) {
                *delivered = false;
            }
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        // Only the procedure pointer leaves the lock, so the procedure can itself call functions
        // that lock the desktop. A record without a procedure counts as delivered, with result 0.
        proc = window->proc;
    }
    if (delivered) {
        *delivered = true;
    }
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

bool PassesFilterLocked(const WindowRecord& window, UINT message)
{
    // A sender at or above the window's integrity level passes with everything; a lower one only
    // with messages the window has allowed.
    if (static_cast<int>(CurrentSenderIntegrity()) >= static_cast<int>(WindowIntegrity)) {
        return true;
    }
    return window.allowedMessages.contains(message);
}

void RunSentMessage(const std::shared_ptr<SentMessage>& sent)
{
    {
        std::lock_guard lock(sent->mutex);
        if (sent->state != SentMessage::State::Queued) {
            return; // withdrawn by a sender that timed out
        }
        // Claiming the message under its lock means it is either withdrawn or run, not both.
        sent->state = SentMessage::State::Running;
    }
    LPARAM lParam = sent->message == WM_COPYDATA ? reinterpret_cast<LPARAM>(&sent->copy) : sent->lParam;
    bool delivered = false;
    LRESULT result = 0;
    // A throwing procedure must still complete the message, or its sender would go on waiting; the
    // exception then travels on.
    try {
        result = InvokeWindowProc(sent->hwnd, sent->message, sent->wParam, lParam, &delivered);
    } catch (...) {
        Complete(*sent, SentMessage::State::Failed, 0);
        throw;
    }
    // A window destroyed before its message was run gives `Failed`, not a `Done` with result 0.
    Complete(*sent, delivered ? SentMessage::State::Done : SentMessage::State::Failed, result);
}

void WaitUntilTick(Clock& clock, std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                   std::uint64_t deadline, const std::function<bool()>& changed)
{
    const std::uint64_t now = clock.TickCount64();
    // Returning early also keeps the unsigned subtraction below from wrapping. At tick 1200 with
    // deadline 1500 the wait is 300 ms. The caller isn't told which condition ended the wait and
    // must check for itself.
    if (now >= deadline) {
        return;
    }
    clock.WaitFor(lock, cv, Milliseconds(deadline - now),
                  [&] { return changed() || clock.TickCount64() >= deadline; });
}

BOOL Outcome(DWORD error)
{
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

} // namespace Platform::DesktopDetail
