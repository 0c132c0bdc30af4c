/*
 * Runs jobs on one worker thread that serves a priority queue before a normal one. Post wraps a
 * job in a WorkOperation, appends it and wakes the worker; WorkerProc takes operations out and
 * runs them. The queues, the handle and the thread id live in a shared WorkerState, so a worker
 * left behind by a timed-out stop can finish without the LumiraThread. Stopping closes the handle,
 * appends a quit marker and waits for that marker to run.
 */
#include "Vistrel/core/threads/LumiraThread.h"

#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/jobs/EmptyJob.h"
#include "Vistrel/core/threads/ExecuteAndWait.h"

#include "Platform/com/ComRuntime.h"

namespace Lumira {

LumiraThread::LumiraThread() : state_(std::make_shared<WorkerState>()) {}

LumiraThread::~LumiraThread()
{
    std::thread worker;
    {
        std::lock_guard lock(threadMutex_);
        // Moved out under the lock, so that of several stops only one gets the thread to join or
        // detach.
        worker = std::move(thread_);
    }
    if (!worker.joinable()) {
        return;
    }
    auto marker = MakeOperation(Delegate(std::make_shared<EmptyJob>()), true);
    state_->CloseHandleAndAppend(marker);
    if (worker.get_id() == std::this_thread::get_id()) {
        // Deleted by one of its own jobs: it ends after that job returns.
        state_->ClearThreadId(worker.get_id());
        worker.detach();
        return;
    }
    FinishStop(std::move(worker), marker, StopWaitMs);
}

std::shared_ptr<WorkOperation> LumiraThread::MakeOperation(const Delegate& job, bool quitMarker)
{
    return std::make_shared<WorkOperation>(this, state_->NextSequenceNumber(), job, state_->GetDoneSignal(),
                                           quitMarker);
}

JobResult LumiraThread::Execute(const Delegate& job) { return ExecuteAndWait(*this, job); }

void LumiraThread::Post(PostKind kind, const Delegate& job, std::shared_ptr<IWorkToken>* token)
{
    // A refused post leaves the token untouched; ExecuteAndWait takes its null token as the
    // refusal and throws.
    if (!state_->HasHandle()) {
        return;
    }
    auto operation = MakeOperation(job, false);
    bool accepted = false;
    if (kind == PostKind::InlineOrPriority && IsInThread()) {
        operation->Run();
        accepted = true;
    } else if (kind == PostKind::InlineOrPriority || kind == PostKind::Priority) {
        accepted = Enqueue(operation, WorkerState::Queue::Priority);
    } else {
        accepted = Enqueue(operation, WorkerState::Queue::Normal);
    }
    // Set after the operation was queued, so the job may already have run when the caller receives
    // the token.
    if (accepted && token != nullptr) {
        *token = operation;
    }
}

void LumiraThread::PostWithToken(const Delegate& job, std::shared_ptr<IWorkToken>* token)
{
    // From another thread this goes to the priority queue, so an Execute overtakes normal jobs; on
    // the worker itself it runs inline.
    Post(PostKind::InlineOrPriority, job, token);
}

bool LumiraThread::IsInThread() const
{
    return state_->GetThreadId() == std::this_thread::get_id();
}

bool LumiraThread::IsRunning() const { return state_->GetThreadId() != std::thread::id{}; }

bool LumiraThread::Enqueue(const std::shared_ptr<WorkOperation>& operation, WorkerState::Queue queue)
{
    if (!operation || operation->GetId() == 0 || operation->GetOwner() == nullptr) {
        return false;
    }
    state_->Append(queue, operation);
    state_->Wake();
    return true;
}

void LumiraThread::Start()
{
    std::lock_guard lock(threadMutex_);
    if (IsRunning() || thread_.joinable()) {
        return;
    }
    if (state_->LiveWorkers() > 0) {
        // Two workers on one pair of queues would run jobs side by side.
        ErrorPrintW("[LumiraThread::Start] the previous worker is still busy; not started.\n");
        return;
    }
    state_->OpenHandle();
    state_->WorkerStarted();
    // The worker gets its own reference to the state and no pointer to this object, which it may
    // outlive.
    thread_ = std::thread(&LumiraThread::WorkerProc, state_);
    // Also set by the worker, but set here so that IsRunning is true as soon as Start returns.
    state_->SetThreadId(thread_.get_id());
}

void LumiraThread::Stop(std::uint32_t waitMs)
{
    // A job that stops its own thread returns here, since waiting for the marker would block the
    // worker that has to run it.
    if (!IsRunning() || IsInThread()) {
        return;
    }
    std::thread worker;
    {
        std::lock_guard lock(threadMutex_);
        if (!thread_.joinable()) {
            return;
        }
        worker = std::move(thread_);
    }
    auto marker = MakeOperation(Delegate(std::make_shared<EmptyJob>()), true);
    state_->CloseHandleAndAppend(marker);
    FinishStop(std::move(worker), marker, waitMs);
}

void LumiraThread::FinishStop(std::thread worker, const std::shared_ptr<WorkOperation>& marker, std::uint32_t waitMs)
{
    const std::thread::id id = worker.get_id();
    // Zero does not wait at all and counts as timed out. 0xFFFFFFFF turns into -1 in the cast,
    // which waits without limit.
    JobResult reached = waitMs == 0 ? JobResult{nullptr, JobResult::TimedOut}
                                    : marker->Wait(static_cast<std::int32_t>(waitMs));
    if (reached.status == JobResult::Done) {
        worker.join();
    } else {
        ErrorPrintW("[LumiraThread::Stop] the worker did not stop within %u ms; left to end on its own.\n", waitMs);
        // Its owner goes once the stop returns: work still queued would run
        // against it. With the queues empty the worker ends after its job.
        state_->Clear();
        worker.detach();
    }
    state_->ClearThreadId(id);
}

void LumiraThread::ClearJobs() { state_->Clear(); }

void LumiraThread::StopAndDelete(ILumiraThread*& holder)
{
    auto* thread = dynamic_cast<LumiraThread*>(holder);
    if (thread == nullptr) {
        return;
    }
    // Cleared before the stop, so code that runs meanwhile no longer finds the thread through the
    // holder. A thread of another type leaves it as it was.
    holder = nullptr;
    thread->Stop(StopWaitMs);
    delete thread;
}

void LumiraThread::WorkerProc(std::shared_ptr<WorkerState> state)
{
    const std::thread::id self = std::this_thread::get_id();
    // Jobs may use COM objects of a single-threaded apartment.
    const HRESULT com = Platform::CoInitializeEx(COINIT_APARTMENTTHREADED);
    state->SetThreadId(self);
    state->GetDoneSignal()->SetServingThread(self);
    for (;;) {
        // Each pass starts with the priority queue, so at most one normal job runs before a new
        // priority job gets its turn.
        if (auto operation = state->Dequeue(WorkerState::Queue::Priority)) {
            operation->Run();
            if (operation->IsQuitMarker()) {
                break;
            }
            continue;
        }
        if (auto operation = state->Dequeue(WorkerState::Queue::Normal)) {
            operation->Run();
            continue;
        }
        // Reached only when both queues gave nothing, so work already queued runs before the
        // worker ends this way.
        if (state->ShouldEnd()) {
            state->ClearThreadId(self);
            break;
        }
        state->WaitForWork(WorkerState::IdleWakeMs);
    }
    // Cleared only if it still names this worker, so that another thread's entry is left alone.
    if (state->GetDoneSignal()->IsServingThread()) {
        state->GetDoneSignal()->SetServingThread(std::thread::id{});
    }
    if (SUCCEEDED(com)) {
        Platform::CoUninitialize();
    }
    // Reported last, after COM is released, because Start refuses a new worker while this one
    // still counts as live.
    state->WorkerEnded();
}

} // namespace Lumira
