#include "Vistrel/core/threads/LumiraUiThread.h"

#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/jobs/EmptyJob.h"
#include "Vistrel/core/threads/ThreadMessages.h"

#include "Platform/com/ComRuntime.h"
#include "Platform/core/Clock.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"

#include <atomic>
#include <map>

namespace Lumira {

namespace {

// Message-only window -> the queues of the thread that owns it.
struct UiWindowMap {
    std::mutex mutex;
    std::map<HWND, std::shared_ptr<WorkerState>> threads;
};

UiWindowMap& UiWindows()
{
    static UiWindowMap* map = new UiWindowMap;
    return *map;
}

} // namespace

LumiraUiThread::LumiraUiThread() : shared_(std::make_shared<Shared>()) {}

LumiraUiThread::~LumiraUiThread()
{
    std::thread worker;
    {
        std::lock_guard lock(ThreadLock());
        if (ThreadObject().joinable() && ThreadObject().get_id() == std::this_thread::get_id()) {
            worker = std::move(ThreadObject());
        }
    }
    if (worker.joinable()) {
        // Deleted by one of its own jobs: the loop ends after that job returns.
        CloseAndQuit(CurrentShared());
        State()->ClearThreadId(worker.get_id());
        worker.detach();
        return;
    }
    Stop(StopWaitMs);
}

std::shared_ptr<LumiraUiThread::Shared> LumiraUiThread::CurrentShared() const
{
    std::lock_guard lock(sharedMutex_);
    return shared_;
}

HWND LumiraUiThread::GetWindow() const { return CurrentShared()->window.load(); }

void LumiraUiThread::Start()
{
    std::lock_guard lock(ThreadLock());
    if (IsRunning() || ThreadObject().joinable()) {
        return;
    }
    if (State()->LiveWorkers() > 0) {
        ErrorPrintW("[LumiraUiThread::Start] the previous thread is still busy; not started.\n");
        return;
    }
    auto shared = std::make_shared<Shared>();
    {
        std::lock_guard sharedLock(sharedMutex_);
        shared_ = shared;
    }
    State()->OpenHandle();
    State()->WorkerStarted();
    ThreadObject() = std::thread(&LumiraUiThread::ThreadProc, State(), shared);
    State()->SetThreadId(ThreadObject().get_id());
}

bool LumiraUiThread::Enqueue(const std::shared_ptr<WorkOperation>& operation, WorkerState::Queue queue)
{
    if (!operation || operation->GetId() == 0 || operation->GetOwner() == nullptr) {
        return false;
    }
    State()->Append(queue, operation);
    // Before the window exists, its WM_CREATE asks for the run.
    if (HWND window = GetWindow()) {
        // Each RunWork drains the whole queue, so a post refused for a full queue is covered by one already waiting.
        static_cast<void>(Platform::PostMessage(window, ThreadMessages::RunWork, 0, 0));
    }
    return true;
}

void LumiraUiThread::CloseAndQuit(const std::shared_ptr<Shared>& shared)
{
    State()->CloseHandleAndAppend(MakeOperation(Delegate(std::make_shared<EmptyJob>()), true));
    if (HWND window = shared->window.load()) {
        // A window that is gone has ended its loop already.
        static_cast<void>(Platform::PostMessage(window, WM_QUIT, 0, 0));
    }
}

// A thread whose loop already ended still has its thread object to join.
void LumiraUiThread::Stop(std::uint32_t waitMs)
{
    if (IsInThread()) {
        return;
    }
    std::thread worker;
    {
        std::lock_guard lock(ThreadLock());
        if (!ThreadObject().joinable()) {
            return;
        }
        worker = std::move(ThreadObject());
    }
    const std::thread::id id = worker.get_id();
    std::shared_ptr<Shared> shared = CurrentShared();
    CloseAndQuit(shared);
    bool ended = false;
    {
        std::unique_lock lock(shared->mutex);
        ended = shared->ended;
        if (!ended && waitMs != 0) {
            ended = Platform::GetClock().WaitFor(lock, shared->changed, Platform::Milliseconds(StopGiveUpMs),
                                                 [&] { return shared->ended; });
        }
    }
    if (ended) {
        worker.join();
    } else {
        ErrorPrintW("[LumiraUiThread::Stop] the thread did not stop within %u ms; left to end on its own.\n",
                    waitMs == 0 ? 0u : StopGiveUpMs);
        // Its owner goes once the stop returns: work still queued would run against it.
        State()->Clear();
        worker.detach();
    }
    State()->ClearThreadId(id);
}

void LumiraUiThread::ThreadProc(std::shared_ptr<WorkerState> state, std::shared_ptr<Shared> shared)
{
    const std::thread::id self = std::this_thread::get_id();
    const HRESULT com = Platform::CoInitializeEx(COINIT_APARTMENTTHREADED);
    state->SetThreadId(self);
    state->GetDoneSignal()->SetServingThread(self);

    // Registered at every start, not once per process: a desktop that was reset
    // has forgotten it. A class that is there already is simply refused.
    WNDCLASSEX windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = &LumiraUiThread::WindowProc;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_WINDOW + 1));
    windowClass.lpszClassName = std::string(ThreadMessages::UiThreadWindowClass);
    // A second thread finds the class already there.
    static_cast<void>(Platform::RegisterClassEx(windowClass));

    // The map entry must be there before the loop runs the WM_CREATE request,
    // so the window is recorded before anything is dispatched.
    HWND window = Platform::CreateWindowEx(0, ThreadMessages::UiThreadWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                           nullptr, nullptr, nullptr);
    if (window != nullptr) {
        {
            std::lock_guard lock(UiWindows().mutex);
            UiWindows().threads[window] = state;
        }
        shared->window.store(window);
        // A stop that came while the window was being made found no window to tell.
        if (!state->HasHandle()) {
            // A window of this thread, just made, takes the post.
            static_cast<void>(Platform::PostMessage(window, WM_QUIT, 0, 0));
        }
        MSG msg;
        while (Platform::GetMessage(&msg, nullptr, 0, 0) > 0) {
            Platform::TranslateMessage(&msg);
            Platform::DispatchMessage(&msg);
        }
        std::lock_guard lock(UiWindows().mutex);
        UiWindows().threads.erase(window);
    } else {
        ErrorPrintW("[LumiraUiThread] the thread's window could not be made; the thread ends.\n");
        state->CloseHandleAndAppend(
            std::make_shared<WorkOperation>(nullptr, 0, Delegate(std::make_shared<EmptyJob>()), nullptr, true));
        state->Clear();
    }

    if (state->GetDoneSignal()->IsServingThread()) {
        state->GetDoneSignal()->SetServingThread(std::thread::id{});
    }
    state->ClearThreadId(self);
    if (SUCCEEDED(com)) {
        Platform::CoUninitialize();
    }
    state->WorkerEnded();
    {
        std::lock_guard lock(shared->mutex);
        shared->ended = true;
    }
    shared->changed.notify_all();
}

void LumiraUiThread::RunQueuedWork(HWND hwnd)
{
    std::shared_ptr<WorkerState> state;
    {
        std::lock_guard lock(UiWindows().mutex);
        auto found = UiWindows().threads.find(hwnd);
        if (found == UiWindows().threads.end()) {
            return;
        }
        state = found->second;
    }
    for (;;) {
        std::shared_ptr<WorkOperation> operation = state->Dequeue(WorkerState::Queue::Priority);
        if (!operation) {
            operation = state->Dequeue(WorkerState::Queue::Normal);
        }
        if (!operation) {
            return;
        }
        operation->Run();
    }
}

LRESULT LumiraUiThread::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        // Work queued before the window existed runs once the loop starts.
        // A window of this thread, just made, takes the post.
        static_cast<void>(Platform::PostMessage(hwnd, ThreadMessages::RunWork, 0, 0));
        return 0;
    case WM_DESTROY:
        DebugPrintW("post WM_CLOSE on line 160 LumiraUiThread");
        // The window's thread is ending its loop anyway.
        static_cast<void>(Platform::PostMessage(hwnd, WM_CLOSE, 0, 0));
        return 0;
    case ThreadMessages::RunWork:
        RunQueuedWork(hwnd);
        return 0;
    case WM_TIMER:
        return 0;
    default:
        return Platform::DefWindowProc(hwnd, message, wParam, lParam);
    }
}

} // namespace Lumira
