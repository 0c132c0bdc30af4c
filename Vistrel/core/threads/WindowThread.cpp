/*
 * Replaces an existing window's procedure and turns each run-work message into one queued
 * operation, run on the window's thread. A process-wide map keyed by window gives the static
 * procedure its queue and the procedure that other messages go on to. The map shares ownership of
 * the queue, so a message arriving after the object is gone still finds valid state. Attaching
 * writes the map entry before it opens posting; detaching closes posting first, then leaves the
 * window's thread to restore the procedure.
 */
#include "Vistrel/core/threads/WindowThread.h"

#include "Vistrel/core/threads/ExecuteAndWait.h"
#include "Vistrel/core/threads/ThreadMessages.h"

#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/ThreadIds.h"
#include "Platform/desktop/Window.h"

#include <map>
#include <mutex>

namespace Lumira {

namespace {

struct AttachedWindow {
    DWORD threadId = 0;
    WNDPROC previous = nullptr;
    std::shared_ptr<WorkerState> state;
    std::uint64_t attachment = 0;
};

struct AttachedWindowMap {
    std::mutex mutex;
    std::map<HWND, AttachedWindow> windows;
    std::uint64_t lastAttachment = 0;
};

AttachedWindowMap& AttachedWindows()
{
    // Never deleted, so a window procedure called during static destruction still finds a live map
    // and mutex.
    static AttachedWindowMap* map = new AttachedWindowMap;
    return *map;
}

WNDPROC ToWndProc(LONG_PTR value) { return reinterpret_cast<WNDPROC>(value); }
LONG_PTR FromWndProc(WNDPROC procedure) { return reinterpret_cast<LONG_PTR>(procedure); }

} // namespace

// A failed attach is not reported: the object comes back with thread id 0 and refuses posts until
// a later Start succeeds.
std::unique_ptr<WindowThread> WindowThread::Create(HWND window)
{
    auto thread = std::make_unique<WindowThread>(window);
    thread->Attach();
    return thread;
}

WindowThread::WindowThread(HWND window) : window_(window), state_(std::make_shared<WorkerState>()) {}

WindowThread::~WindowThread()
{
    Detach();
    // The run-work messages still on their way find an empty queue.
    state_->Clear();
    state_->GetDoneSignal()->Set();
}

void WindowThread::Attach()
{
    if (!Platform::IsWindow(window_)) {
        return;
    }
    const DWORD threadId = Platform::GetWindowThreadProcessId(window_, nullptr);
    if (threadId == 0) {
        return;
    }
    std::uint64_t attachment = 0;
    {
        AttachedWindowMap& map = AttachedWindows();
        // Held across both the procedure swap and the map write: a message reaching SubclassProc
        // in between waits here for its entry instead of finding none.
        std::lock_guard lock(map.mutex);
        auto existing = map.windows.find(window_);
        WNDPROC previous = nullptr;
        if (existing != map.windows.end() &&
            ToWndProc(Platform::GetWindowLongPtr(window_, GWLP_WNDPROC)) == &WindowThread::SubclassProc) {
            // Already ours through an older attachment: keep the procedure from before it.
            previous = existing->second.previous;
        } else {
            previous = ToWndProc(Platform::SetWindowLongPtr(window_, GWLP_WNDPROC, FromWndProc(&SubclassProc)));
            if (previous == nullptr) {
                return;
            }
        }
        // With our procedure installed but no map entry, the swap hands back SubclassProc itself;
        // kept as the previous procedure, it would call itself without end.
        if (previous == &WindowThread::SubclassProc) {
            previous = &Platform::DefWindowProc;
        }
        attachment = ++map.lastAttachment;
        map.windows[window_] = AttachedWindow{threadId, previous, state_, attachment};
    }
    {
        // Both values change under the post lock, so a detach cannot pair the new thread id with
        // the old attachment number.
        std::lock_guard lock(postMutex_);
        attachment_.store(attachment);
        threadId_.store(threadId);
    }
    // When another thread attaches, the first run-work message records the serving thread instead.
    if (threadId == Platform::GetCurrentThreadId()) {
        state_->GetDoneSignal()->SetServingThread(std::this_thread::get_id());
    }
}

void WindowThread::Detach()
{
    std::lock_guard lock(postMutex_);
    // The exchange closes posting before the message goes out and makes a second detach do
    // nothing.
    if (threadId_.exchange(0) == 0) {
        return;
    }
    // A window that is gone has no procedure left to restore.
    static_cast<void>(
        Platform::PostMessage(window_, ThreadMessages::Detach, static_cast<WPARAM>(attachment_.load()), 0));
}

bool WindowThread::IsInThread() const
{
    // Loaded once, so a detach in between cannot change the value between the two tests.
    const DWORD threadId = threadId_.load();
    return threadId != 0 && threadId == Platform::GetCurrentThreadId();
}

bool WindowThread::Enqueue(const std::shared_ptr<WorkOperation>& operation)
{
    if (!operation || operation->GetId() == 0 || operation->GetOwner() == nullptr) {
        return false;
    }
    std::lock_guard lock(postMutex_);
    if (threadId_.load() == 0) {
        return false;
    }
    state_->Append(WorkerState::Queue::Normal, operation);
    // Each message runs one operation: one whose message was refused (the
    // window gone, its queue full) would wait behind every later post, and a
    // caller waiting for it would wait for ever. Taken back, it is refused.
    if (!Platform::PostMessage(window_, ThreadMessages::RunWork, 0, 0)) {
        // With nothing left to take back, an earlier post's message may already have taken the
        // operation, so it counts as accepted.
        return !state_->Withdraw(WorkerState::Queue::Normal, operation);
    }
    return true;
}

void WindowThread::Post(PostKind kind, const Delegate& job, std::shared_ptr<IWorkToken>* token)
{
    auto operation =
        std::make_shared<WorkOperation>(this, state_->NextSequenceNumber(), job, state_->GetDoneSignal(), false);
    // An inline job has run before its token is handed out; a refused post leaves the caller's
    // token untouched.
    if (kind != PostKind::Priority && IsInThread()) {
        operation->Run();
    } else if (!Enqueue(operation)) {
        return;
    }
    if (token != nullptr) {
        *token = operation;
    }
}

void WindowThread::PostWithToken(const Delegate& job, std::shared_ptr<IWorkToken>* token)
{
    Post(PostKind::InlineOrPriority, job, token);
}

JobResult WindowThread::Execute(const Delegate& job) { return ExecuteAndWait(*this, job); }

LRESULT WindowThread::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A copy, so no lock is held while a job or the previous procedure runs: either may re-enter
    // this procedure, and the mutex is not recursive. The copy also keeps the queue alive if the
    // job deletes the WindowThread.
    AttachedWindow entry;
    bool found = false;
    {
        AttachedWindowMap& map = AttachedWindows();
        std::lock_guard lock(map.mutex);
        auto it = map.windows.find(hwnd);
        if (it != map.windows.end()) {
            entry = it->second;
            found = true;
        }
    }
    switch (message) {
    case ThreadMessages::RunWork:
        if (found) {
            entry.state->GetDoneSignal()->SetServingThread(std::this_thread::get_id());
            // One operation per message: each accepted post sent one.
            if (auto operation = entry.state->Dequeue(WorkerState::Queue::Normal)) {
                operation->Run();
            }
        }
        return 1;
    case ThreadMessages::Detach:
        // Attach as 1, detach, then attach again as 2 before this message is handled: the entry
        // says 2, the message says 1, and the newer attachment stays.
        if (found && static_cast<std::uint64_t>(wParam) == entry.attachment) {
            Platform::SetWindowLongPtr(hwnd, GWLP_WNDPROC, FromWndProc(entry.previous));
            AttachedWindowMap& map = AttachedWindows();
            std::lock_guard lock(map.mutex);
            auto it = map.windows.find(hwnd);
            if (it != map.windows.end() && it->second.attachment == entry.attachment) {
                map.windows.erase(it);
            }
        }
        return 1;
    case WM_NCDESTROY:
        if (found) {
            // The window goes before its detach message could come.
            const LRESULT result = Platform::CallWindowProc(entry.previous, hwnd, message, wParam, lParam);
            AttachedWindowMap& map = AttachedWindows();
            std::lock_guard lock(map.mutex);
            // Erased whatever its attachment number, since no attachment outlives its window and
            // the system may reuse the handle value.
            map.windows.erase(hwnd);
            return result;
        }
        return Platform::DefWindowProc(hwnd, message, wParam, lParam);
    default:
        return found ? Platform::CallWindowProc(entry.previous, hwnd, message, wParam, lParam)
                     : Platform::DefWindowProc(hwnd, message, wParam, lParam);
    }
}

} // namespace Lumira
