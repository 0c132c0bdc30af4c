/*
 * Moves messages between threads through one queue per thread. Posting appends to the target's
 * queue and returns; sending to another thread queues a shared record and waits for its answer,
 * running messages sent to the waiting thread meanwhile unless told to block. Fetching serves sent
 * messages first, then posted ones, quit, paint and timers, and sleeps on the queue's generation
 * counter when nothing is due. The desktop mutex is taken before a queue's mutex and never after
 * it, and no window procedure is run with either held.
 */
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/SharedWindows.h"
#include "Platform/desktop/WinEventHooks.h"

#include "Platform/core/Clock.h"
#include "Platform/core/LastError.h"
#include "Platform/desktop/DesktopErrors.h"
#include "Platform/desktop/OperationLog.h"
#include "Platform/desktop/ThreadIds.h"
#include "Platform/desktop/detail/DesktopState.h"
#include "Platform/desktop/detail/VirtualWindows.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

namespace Platform {

using namespace DesktopDetail;

namespace {

// Passed as the window to GetMessage or PeekMessage, it selects messages that have no window.
const HWND ThreadMessagesOnly = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));

// Which messages a fetch may return. `anyWindow` overrides the other two window fields, and
// `windows` counts only when `threadOnly` is off.
struct MessageFilter {
    bool anyWindow = true;
    bool threadOnly = false;
    std::set<HWND> windows;
    UINT min = 0;
    UINT max = 0;

    bool RangeMatches(UINT message) const
    {
        // WM_QUIT passes any range, so a loop that reads a narrow range can still end. Only 0 and
        // 0 together mean no range: 0 to 5 lets through just those six values and WM_QUIT.
        return message == WM_QUIT || (min == 0 && max == 0) || (message >= min && message <= max);
    }
    bool WindowMatches(HWND hwnd) const
    {
        if (anyWindow) {
            return true;
        }
        return threadOnly ? hwnd == nullptr : windows.contains(hwnd);
    }
    bool Matches(const MSG& msg) const { return RangeMatches(msg.message) && WindowMatches(msg.hwnd); }
};

enum class FetchResult { Message, Quit, Nothing, Error };

// Each pass rebuilds the filter, looks for work in order of priority and, if there is none, sleeps
// and starts over. `remove` off leaves the message, quit flag or timer as it was, so the next
// fetch finds it again. Sent messages are run in either case, even for a peek.
FetchResult Fetch(MSG* out, HWND hwnd, UINT filterMin, UINT filterMax, bool remove, bool wait)
{
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    DesktopState& state = State();
    for (;;) {
        std::uint64_t seen;
        {
            // Read before the paint state, so a change made after it still ends the wait below.
            std::lock_guard queueLock(queue->mutex);
            seen = queue->generation;
        }
        MessageFilter filter;
        filter.min = filterMin;
        filter.max = filterMax;
        HWND toPaint = nullptr;
        {
            // Looked at again on every wake, so a filter window that goes away ends the wait.
            std::lock_guard lock(state.mutex);
            if (hwnd == ThreadMessagesOnly) {
                filter.anyWindow = false;
                filter.threadOnly = true;
            } else if (hwnd) {
                WindowRecord* window = state.Find(hwnd);
                // A thread can read messages only for its own windows; another thread's window
                // ends the fetch as an unknown one does.
                if (!window || window->threadId != queue->threadId) {
                    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                    return FetchResult::Error;
                }
                filter.anyWindow = false;
                for (HWND h : state.SubtreeLocked(hwnd)) {
                    filter.windows.insert(h);
                }
            }
            if (filter.RangeMatches(WM_PAINT) && !filter.threadOnly) {
                // Settled here because it needs the desktop mutex, which must not be taken once
                // the queue's is held. PostMessage locks them in this same order, and the reverse
                // could deadlock with it.
                toPaint = WindowToPaintLocked(queue->threadId, filter.anyWindow ? nullptr : &filter.windows);
            }
        }

        std::unique_lock lock(queue->mutex);
        // Sent messages ignore the filter, as their senders are waiting. The lock is let go first
        // because the window procedure may itself post, send or fetch on this queue. What it did
        // can change everything read so far, hence the fresh pass.
        if (!queue->sent.empty()) {
            std::shared_ptr<SentMessage> sent = queue->sent.front();
            queue->sent.pop_front();
            lock.unlock();
            RunSentMessage(sent);
            continue;
        }
        // The oldest match wins; messages the filter refuses stay queued in their order.
        for (auto it = queue->posted.begin(); it != queue->posted.end(); ++it) {
            if (filter.Matches(*it)) {
                *out = *it;
                if (remove) {
                    queue->posted.erase(it);
                }
                return out->message == WM_QUIT ? FetchResult::Quit : FetchResult::Message;
            }
        }
        Clock& clock = GetClock();
        // Reached only when no posted message matches, so those already queued are read before the
        // loop ends. Neither the range nor the window filter applies to this flag.
        if (queue->quitPosted) {
            *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue->quitCode), 0, clock.TickCount32(), {}};
            if (remove) {
                queue->quitPosted = false;
            }
            return FetchResult::Quit;
        }
        if (toPaint) {
            // WM_PAINT stays due until the window is validated, so it is never removed.
            *out = MSG{toPaint, WM_PAINT, 0, 0, clock.TickCount32(), {}};
            return FetchResult::Message;
        }
        const std::uint64_t now = clock.TickCount64();
        std::optional<std::uint64_t> nextDue;
        if (filter.RangeMatches(WM_TIMER)) {
            for (Timer& timer : queue->timers) {
                if (!filter.WindowMatches(timer.hwnd)) {
                    continue;
                }
                if (now >= timer.due) {
                    *out = MSG{timer.hwnd, WM_TIMER, timer.id, 0, static_cast<DWORD>(now), {}};
                    if (remove) {
                        // Counted from now, not from the missed tick, so a late reader gets one
                        // message and no burst. With an interval of 100, due at 1000 and read at
                        // 1350, the timer is next due at 1450, and the ticks between are dropped.
                        timer.due = now + timer.interval;
                    }
                    return FetchResult::Message;
                }
                // The earliest of the timers not yet due, which bounds the sleep below. Timers
                // outside the filter were skipped and wake nobody.
                nextDue = nextDue ? std::min(*nextDue, timer.due) : timer.due;
            }
        }
        if (!wait) {
            return FetchResult::Nothing;
        }
        // Compared with the value read at the top of the pass, so a change made while the lock was
        // not held ends the wait at once instead of being slept through.
        auto changed = [&] { return queue->generation != seen; };
        if (nextDue) {
            // A manual clock moves without notifying anyone; its WaitFor looks at it as it waits.
            WaitUntilTick(clock, lock, queue->changed, *nextDue, changed);
        } else {
            queue->changed.wait(lock, changed);
        }
    }
}

// Writes `*error` only on failure, so callers set it to ERROR_SUCCESS beforehand. The closed and
// full checks share the lock with the append, so no message lands in a queue after it closes.
bool PostToQueue(ThreadQueue& queue, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD* error)
{
    std::lock_guard lock(queue.mutex);
    if (queue.closed) {
        *error = hwnd ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_THREAD_ID;
        return false;
    }
    if (queue.posted.size() >= MaxPostedMessages) {
        *error = ERROR_NOT_ENOUGH_QUOTA;
        return false;
    }
    queue.posted.push_back(MSG{hwnd, message, wParam, lParam, GetClock().TickCount32(), {}});
    queue.NotifyLocked();
    return true;
}

std::string ErrorText(DWORD error)
{
    switch (error) {
    case ERROR_SUCCESS:
        return {};
    case ERROR_ACCESS_DENIED:
        return "blocked by the message filter";
    case ERROR_INVALID_WINDOW_HANDLE:
        return "no such window";
    case ERROR_INVALID_THREAD_ID:
        return "no such thread queue";
    case ERROR_MESSAGE_SYNC_ONLY:
        return "message can only be sent";
    case ERROR_NOT_ENOUGH_QUOTA:
        return "queue full";
    case ERROR_TIMEOUT:
        return "timed out";
    default:
        return "error " + std::to_string(error);
    }
}

} // namespace

namespace DesktopDetail {

// Delivers by one of three ways: to a virtual window, by a direct call on the window's own thread,
// or through the other thread's queue. `*result` is 0 unless an answer came, and the bool tells an
// answer of 0 from a failure.
bool SendToWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, std::optional<UINT> timeoutMs,
                  bool checkFilter, LRESULT* result)
{
    *result = 0;
    if (IsVirtualHandle(hwnd)) {
        return SendToVirtualWindow(hwnd, message, wParam, lParam, flags, timeoutMs, result);
    }
    DesktopState& state = State();
    std::shared_ptr<ThreadQueue> target;
    {
        std::lock_guard lock(state.mutex);
        WindowRecord* window = state.Find(hwnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return false;
        }
        if (checkFilter && !PassesFilterLocked(*window, message)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return false;
        }
        // The shared pointer keeps the queue alive once the desktop lock is gone, even if the
        // window is destroyed meanwhile.
        target = window->queue;
    }
    // Called directly, since a thread that queued to itself and then blocked would wait for an
    // answer only it could give. The timeout does not apply here.
    if (target->threadId == GetCurrentThreadId()) {
        bool delivered = false;
        *result = InvokeWindowProc(hwnd, message, wParam, lParam, &delivered);
        return delivered;
    }

    // Shared by both threads, so a sender that times out can return while the receiver still uses
    // it.
    auto sent = std::make_shared<SentMessage>();
    sent->hwnd = hwnd;
    sent->message = message;
    sent->wParam = wParam;
    sent->lParam = lParam;
    if (message == WM_COPYDATA) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (!data || (data->cbData > 0 && !data->lpData)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        // The receiver gets its own copy of the bytes, as the sender's buffer may be gone if the
        // send times out first. No bytes means a null pointer, whatever pointer the sender gave.
        sent->copyBytes.resize(data->cbData);
        if (data->cbData > 0) {
            std::memcpy(sent->copyBytes.data(), data->lpData, data->cbData);
        }
        sent->copy = COPYDATASTRUCT{data->dwData, data->cbData, data->cbData > 0 ? sent->copyBytes.data() : nullptr};
    }
    std::shared_ptr<ThreadQueue> own = CurrentQueue();
    // The wait below sleeps on this queue, so finishing the message has to notify it.
    sent->sender = own;
    {
        std::lock_guard lock(target->mutex);
        if (target->closed) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return false;
        }
        target->sent.push_back(sent);
        target->NotifyLocked();
    }

    Clock& clock = GetClock();
    std::optional<std::uint64_t> deadline;
    if (timeoutMs) {
        // A timeout of 0 still queues the message, then gives up on the first pass that finds no
        // answer and nothing to run.
        deadline = clock.TickCount64() + *timeoutMs;
    }
    // Held from the look at the message's state until the wait releases it, so a notification made
    // under this mutex cannot slip in between and be lost. A message's own mutex is always taken
    // inside this one.
    std::unique_lock lock(own->mutex);
    for (;;) {
        {
            std::lock_guard sentLock(sent->mutex);
            if (sent->state == SentMessage::State::Done) {
                *result = sent->result;
                return true;
            }
            if (sent->state == SentMessage::State::Failed) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return false;
            }
        }
        // Answer what others send us meanwhile, so two threads sending to each other never deadlock.
        if (!(flags & SMTO_BLOCK) && !own->sent.empty()) {
            std::shared_ptr<SentMessage> incoming = own->sent.front();
            own->sent.pop_front();
            lock.unlock();
            RunSentMessage(incoming);
            lock.lock();
            // Back to the top, because the answer may have come while the other message ran.
            continue;
        }
        const std::uint64_t seen = own->generation;
        auto changed = [&] { return own->generation != seen; };
        if (!deadline) {
            own->changed.wait(lock, changed);
            continue;
        }
        const std::uint64_t now = clock.TickCount64();
        if (now >= *deadline) {
            std::lock_guard sentLock(sent->mutex);
            // The answer may have arrived since the look above; it then counts, even at the
            // deadline.
            if (sent->state == SentMessage::State::Done) {
                *result = sent->result;
                return true;
            }
            // A message not yet started is marked withdrawn. One already running keeps its state
            // and goes on without its sender.
            if (sent->state == SentMessage::State::Queued) {
                sent->state = SentMessage::State::Withdrawn;
            }
            SetLastError(ERROR_TIMEOUT);
            return false;
        }
        WaitUntilTick(clock, lock, own->changed, *deadline, changed);
    }
}

} // namespace DesktopDetail

// A null window means the calling thread's own queue. The call reports whether the message was
// queued, not what became of it, and the outcome is logged after the locks are released.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD error = ERROR_SUCCESS;
    if (message == WM_COPYDATA) {
        error = ERROR_MESSAGE_SYNC_ONLY; // its data would not outlive the call
    } else if (!hwnd) {
        PostToQueue(*CurrentQueue(), nullptr, message, wParam, lParam, &error);
    } else if (hwnd == HWND_BROADCAST) {
        // Every top-level window of this process; message-only ones take no broadcasts.
        DesktopState& state = State();
        std::lock_guard lock(state.mutex);
        for (auto& [bits, window] : state.windows) {
            if (window.parent == nullptr && !window.messageOnly && !window.destroying && window.queue) {
                // A full or closed queue costs only its own window the message; the broadcast
                // still succeeds.
                DWORD ignored = ERROR_SUCCESS;
                PostToQueue(*window.queue, window.handle, message, wParam, lParam, &ignored);
            }
        }
    } else {
        DesktopState& state = State();
        std::lock_guard lock(state.mutex);
        WindowRecord* window = state.Find(hwnd);
        // Windows of this process are looked up first; virtual and shared handles are tried only
        // when that finds none.
        if (!window && IsVirtualHandle(hwnd)) {
            // Another application takes the post; what it does with it is its own.
            error = VirtualWindow(hwnd) ? ERROR_SUCCESS : ERROR_INVALID_WINDOW_HANDLE;
        } else if (!window && IsSharedWindowHandle(hwnd)) {
            error = PostToSharedWindow(hwnd, message, wParam, lParam);
        } else if (!window) {
            error = ERROR_INVALID_WINDOW_HANDLE;
        } else if (!PassesFilterLocked(*window, message)) {
            error = ERROR_ACCESS_DENIED;
        } else {
            PostToQueue(*window->queue, hwnd, message, wParam, lParam, &error);
        }
    }
    RecordDesktopOperation({.operation = "PostMessage", .hwnd = hwnd, .message = message, .wParam = wParam,
                            .lParam = lParam, .text = ErrorText(error), .succeeded = error == ERROR_SUCCESS});
    return Outcome(error);
}

// The message carries no window, so DispatchMessage hands it to no window procedure and the
// thread's loop must handle it itself. A failure is logged with the thread, as in "thread 42: no
// such thread queue".
BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD error = ERROR_SUCCESS;
    if (message == WM_COPYDATA) {
        error = ERROR_MESSAGE_SYNC_ONLY;
    } else if (static_cast<int>(CurrentSenderIntegrity()) < static_cast<int>(WindowIntegrity)) {
        error = ERROR_ACCESS_DENIED; // a thread has no filter to let anything through
    } else if (std::shared_ptr<ThreadQueue> queue = QueueOf(threadId)) {
        PostToQueue(*queue, nullptr, message, wParam, lParam, &error);
    } else {
        error = ERROR_INVALID_THREAD_ID;
    }
    RecordDesktopOperation({.operation = "PostThreadMessage", .message = message, .wParam = wParam,
                            .lParam = lParam, .text = "thread " + std::to_string(threadId) +
                                                      (error ? ": " + ErrorText(error) : std::string()),
                            .succeeded = error == ERROR_SUCCESS});
    return Outcome(error);
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    bool ok = SendToWindow(hwnd, message, wParam, lParam, SMTO_NORMAL, std::nullopt, true, &result);
    // Read before the logging, which may change the last error, and set again after it for the
    // caller.
    DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    RecordDesktopOperation({.operation = "SendMessage", .hwnd = hwnd, .message = message, .wParam = wParam,
                            .lParam = lParam, .text = ErrorText(error), .succeeded = ok});
    if (!ok) {
        SetLastError(error);
    }
    return result;
}

// Returns 1 or 0 for delivery and puts the window's answer in `result`, which is left untouched on
// failure and may be null.
LRESULT SendMessageTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                           DWORD_PTR* result)
{
    LRESULT answer = 0;
    bool ok = SendToWindow(hwnd, message, wParam, lParam, flags, timeoutMs, true, &answer);
    DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    RecordDesktopOperation({.operation = "SendMessageTimeout", .hwnd = hwnd, .message = message, .wParam = wParam,
                            .lParam = lParam, .text = ErrorText(error), .succeeded = ok});
    if (!ok) {
        SetLastError(error);
        return 0;
    }
    if (result) {
        *result = static_cast<DWORD_PTR>(answer);
    }
    return 1;
}

// Has three outcomes: TRUE, FALSE for WM_QUIT, and -1 for an error. As -1 counts as true, a loop
// should test for a value above 0.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    switch (Fetch(msg, hwnd, filterMin, filterMax, true, true)) {
    case FetchResult::Message:
        return TRUE;
    case FetchResult::Quit:
        return FALSE;
    default:
        return -1;
    }
}

// WM_QUIT counts as a message here, so the caller must look for it in `msg`. FALSE stands both for
// nothing waiting and for a bad window, the latter with the last error set.
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    FetchResult result = Fetch(msg, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0, false);
    return result == FetchResult::Message || result == FetchResult::Quit ? TRUE : FALSE;
}

// Makes no character messages from key messages.
BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessage(const MSG* msg)
{
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!msg->hwnd) {
        if (msg->message == WM_WINEVENT_DELIVERY) {
            DeliverWinEvents();
        }
        return 0; // a thread message has no window to go to
    }
    {
        DesktopState& state = State();
        std::lock_guard lock(state.mutex);
        WindowRecord* window = state.Find(msg->hwnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        // A window procedure runs only on the thread that owns its window, so a message copied to
        // another thread is refused.
        if (window->threadId != GetCurrentThreadId()) {
            SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
            return 0;
        }
    }
    // Called after the desktop lock is released, since the procedure may well post or send, and
    // both take that lock.
    return InvokeWindowProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// Sets a flag in place of queueing a message, so messages posted even after this call are still
// read first if they match. A second call before the flag is read replaces the exit code: 1 and
// then 0 ends with 0.
void PostQuitMessage(int exitCode)
{
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    std::lock_guard lock(queue->mutex);
    queue->quitPosted = true;
    queue->quitCode = exitCode;
    queue->NotifyLocked();
}

} // namespace Platform
