/*
 * Checks how a WindowThread runs jobs through the message loop of the window it is attached to.
 * Attaching replaces the window's procedure; a queued post sends a RunWork message, and
 * dispatching it runs a job on the window's thread. Detaching closes the thread to new work at
 * once, but the old procedure returns only when a later message is handled. The tests therefore
 * post, look at the state, pump messages and look again. Record notes the name and thread of each
 * job that ran.
 */
#include "Vistrel/core/jobs/ActionJob.h"
#include "Vistrel/core/threads/ThreadMessages.h"
#include "Vistrel/core/threads/WindowThread.h"
#include "Vistrel/core/threads/WorkOperation.h"
#include "Vistrel/core/tests/CoreTestWindows.h"

#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Lumira {
namespace {

class WindowThreadTest : public Platform::Testing::PlatformTest {
protected:
    // The lists are filled under the mutex because a job may run on another window's thread while
    // the test thread waits or reads.
    std::shared_ptr<ActionJob> Record(std::string name, std::uint64_t jobId = 0)
    {
        auto job = std::make_shared<ActionJob>([this, name](auto&, auto&, auto*) {
            std::lock_guard lock(mutex_);
            ran_.push_back(name);
            threads_.push_back(Platform::GetCurrentThreadId());
        });
        job->SetJobId(jobId);
        return job;
    }
    std::vector<std::string> Ran()
    {
        std::lock_guard lock(mutex_);
        return ran_;
    }
    static WNDPROC ProcedureOf(HWND window)
    {
        // Comparing this with RecordingWindowProc tells whether the window is still attached: a
        // different procedure means it is.
        return reinterpret_cast<WNDPROC>(Platform::GetWindowLongPtr(window, GWLP_WNDPROC));
    }

    std::mutex mutex_;
    std::vector<std::string> ran_;
    std::vector<DWORD> threads_;
};

TEST_F(WindowThreadTest, AJobPostedFromAWorkerRunsInsideTheWindowsMessageLoop)
{
    HWND window = Testing::MakeTestWindow();
    auto windowThread = WindowThread::Create(window);
    ASSERT_EQ(windowThread->GetThreadId(), Platform::GetCurrentThreadId());

    std::shared_ptr<IWorkToken> token;
    // Posted from a worker because on the window's own thread the Normal kind would run at once.
    // The join makes token readable here without a lock.
    std::thread worker([&] { windowThread->Post(PostKind::Normal, Delegate(Record("posted")), &token); });
    worker.join();
    ASSERT_NE(token, nullptr);
    EXPECT_TRUE(Ran().empty());

    Testing::PumpMessages();
    EXPECT_EQ(Ran(), std::vector<std::string>{"posted"});
    EXPECT_EQ(threads_, std::vector<DWORD>{Platform::GetCurrentThreadId()});
    // The job has already run, so a wait without limit returns at once instead of blocking the
    // thread that pumps.
    EXPECT_EQ(token->Wait(-1).status, JobResult::Done);
}

TEST_F(WindowThreadTest, OnTheWindowsOwnThreadExecuteAndKindsZeroAndOneRunAtOnce)
{
    HWND window = Testing::MakeTestWindow();
    auto windowThread = WindowThread::Create(window);
    EXPECT_EQ(windowThread->Execute(Delegate(Record("execute"))).status, JobResult::Done);
    // On the window's own thread Normal runs inline too, unlike LumiraThread, which queues it.
    // Only Priority waits for the message loop.
    windowThread->Post(PostKind::Normal, Delegate(Record("kind 0")), nullptr);
    windowThread->Post(PostKind::InlineOrPriority, Delegate(Record("kind 1")), nullptr);
    windowThread->Post(PostKind::Priority, Delegate(Record("kind 2")), nullptr);
    EXPECT_EQ(Ran(), (std::vector<std::string>{"execute", "kind 0", "kind 1"}));
    Testing::PumpMessages();
    EXPECT_EQ(Ran(), (std::vector<std::string>{"execute", "kind 0", "kind 1", "kind 2"}));
}

TEST_F(WindowThreadTest, ExecuteFromAnotherThreadRunsOnTheWindowsThreadAndReturnsTheResult)
{
    Testing::WindowOnThread owner;
    auto windowThread = WindowThread::Create(owner.Window());
    JobResult result = windowThread->Execute(Delegate(Record("remote")));
    EXPECT_EQ(result.status, JobResult::Done);
    // The recorded id is that of the owner's thread, which shows that the job did not run on the
    // caller's.
    EXPECT_EQ(threads_, std::vector<DWORD>{owner.ThreadId()});
}

TEST_F(WindowThreadTest, EachRunMessageRunsOneJobAndALaterIdOneJobSupersedesAnEarlierOne)
{
    HWND window = Testing::MakeTestWindow();
    auto windowThread = WindowThread::Create(window);
    std::shared_ptr<IWorkToken> first;
    std::shared_ptr<IWorkToken> second;
    // Priority is used because the other kinds would run at once on this thread, and nothing would
    // be left to supersede.
    windowThread->Post(PostKind::Priority, Delegate(Record("first", LumiraJobBase::LatestWinsId)), &first);
    windowThread->Post(PostKind::Priority, Delegate(Record("second", LumiraJobBase::LatestWinsId)), &second);

    MSG msg;
    // One message is taken at a time, instead of pumping, to see what each does. Two posts left
    // two messages but only one runnable job.
    ASSERT_TRUE(Platform::PeekMessage(&msg, window, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, ThreadMessages::RunWork);
    Platform::DispatchMessage(&msg);
    EXPECT_EQ(Ran(), std::vector<std::string>{"second"});
    EXPECT_EQ(first->GetState(), WorkOperation::Cancelled);

    ASSERT_TRUE(Platform::PeekMessage(&msg, window, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, ThreadMessages::RunWork);
    // The job of this message has already run, so nothing more is recorded; the message still
    // counts as handled and answers 1.
    EXPECT_EQ(Platform::DispatchMessage(&msg), 1);
    EXPECT_EQ(Ran(), std::vector<std::string>{"second"});
}

TEST_F(WindowThreadTest, DetachRestoresTheProcedureAfterTheMessagesAlreadyWaiting)
{
    HWND window = Testing::MakeTestWindow();
    auto windowThread = WindowThread::Create(window);
    EXPECT_NE(ProcedureOf(window), &Testing::RecordingWindowProc);

    windowThread->Post(PostKind::Priority, Delegate(Record("queued before")), nullptr);
    // An ordinary message queued behind the job and ahead of the detach; it must still reach the
    // window's own procedure.
    ASSERT_TRUE(Platform::PostMessage(window, WM_USER + 5, 0, 0));
    windowThread->Detach();
    // The thread id is cleared at once, while the procedure stays replaced until the messages
    // already waiting have been handled.
    EXPECT_EQ(windowThread->GetThreadId(), 0u);
    EXPECT_NE(ProcedureOf(window), &Testing::RecordingWindowProc);

    Testing::PumpMessages();
    EXPECT_EQ(Ran(), std::vector<std::string>{"queued before"});
    auto own = Testing::OwnProcedureMessages();
    EXPECT_NE(std::find(own.begin(), own.end(), WM_USER + 5), own.end());
    // The private messages never reached the window's own procedure.
    EXPECT_EQ(std::find(own.begin(), own.end(), ThreadMessages::RunWork), own.end());
    EXPECT_EQ(std::find(own.begin(), own.end(), ThreadMessages::Detach), own.end());
    EXPECT_EQ(ProcedureOf(window), &Testing::RecordingWindowProc);
}

TEST_F(WindowThreadTest, ADetachedThreadRefusesWorkInsteadOfQueueingWhatWouldNeverRun)
{
    Testing::WindowOnThread owner;
    auto windowThread = WindowThread::Create(owner.Window());
    windowThread->Detach();
    std::shared_ptr<IWorkToken> token;
    windowThread->Post(PostKind::Normal, Delegate(Record("refused")), &token);
    EXPECT_EQ(token, nullptr);
    // Execute has no token to leave empty, so it reports the refusal by throwing; a silent return
    // would look like a result.
    EXPECT_THROW(windowThread->Execute(Delegate(Record("refused"))), std::bad_exception);
    EXPECT_TRUE(Ran().empty());
}

TEST_F(WindowThreadTest, WorkWhoseRunMessageIsRefusedIsRefusedToo)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough, since the lambdas below capture nothing and get the
        // window as their argument.
        void (*refuseMessages)(HWND window);
    };
    const Case cases[] = {
        {"the window is gone", [](HWND window) { Platform::DestroyWindow(window); }},
        {"the window's queue is full",
         [](HWND window) {
             // Posts empty messages until one is refused, which leaves no room for the run
             // message.
             while (Platform::PostMessage(window, WM_NULL, 0, 0)) {
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND window = Testing::MakeTestWindow();
        auto windowThread = WindowThread::Create(window);
        c.refuseMessages(window);

        std::shared_ptr<IWorkToken> token;
        // From the window's own thread a Normal job would run inline and need no message, so the
        // post comes from a worker.
        std::thread worker([&] { windowThread->Post(PostKind::Normal, Delegate(Record(c.name)), &token); });
        worker.join();
        // Without its run message the job would sit in the queue for good, so the caller gets no
        // token.
        EXPECT_EQ(token, nullptr);
        Testing::PumpMessages();
        EXPECT_TRUE(Ran().empty());
        // The thread ends before the second pump, so messages left by its end are handled here and
        // not in the next case.
        windowThread.reset();
        Testing::PumpMessages();
    }
}

TEST_F(WindowThreadTest, AttachingToAWindowThatIsGoneLeavesItDetached)
{
    HWND window = Testing::MakeTestWindow();
    Platform::DestroyWindow(window);
    auto windowThread = WindowThread::Create(window);
    // Create still returns an object, in the same state as after Detach: thread id 0 and no thread
    // that counts as its own.
    EXPECT_EQ(windowThread->GetThreadId(), 0u);
    EXPECT_FALSE(windowThread->IsInThread());
}

TEST_F(WindowThreadTest, RunMessagesAfterTheThreadWasDestroyedTouchNothingAndItsJobsNeverRun)
{
    HWND window = Testing::MakeTestWindow();
    auto windowThread = WindowThread::Create(window);
    std::shared_ptr<IWorkToken> token;
    windowThread->Post(PostKind::Priority, Delegate(Record("dropped")), &token);
    // The run message is still in the window's queue at this point, but the object that posted it
    // is gone. The token outlives the thread and shows the job as cancelled.
    windowThread.reset();

    Testing::PumpMessages();
    EXPECT_TRUE(Ran().empty());
    EXPECT_EQ(token->GetState(), WorkOperation::Cancelled);
    EXPECT_EQ(ProcedureOf(window), &Testing::RecordingWindowProc);
}

TEST_F(WindowThreadTest, ASecondAttachmentOfTheSameWindowKeepsTheOriginalProcedure)
{
    HWND window = Testing::MakeTestWindow();
    auto older = WindowThread::Create(window);
    auto newer = WindowThread::Create(window);
    // The older thread ends while the newer one is attached, so its detach must not put back the
    // original procedure under the newer one.
    older.reset();
    Testing::PumpMessages();
    // The older thread's detach message did not undo the newer attachment.
    EXPECT_NE(ProcedureOf(window), &Testing::RecordingWindowProc);
    newer->Post(PostKind::Priority, Delegate(Record("newer")), nullptr);
    Testing::PumpMessages();
    EXPECT_EQ(Ran(), std::vector<std::string>{"newer"});

    newer.reset();
    Testing::PumpMessages();
    // The newer attachment must have kept the window's first procedure, not the older thread's,
    // for this to hold.
    EXPECT_EQ(ProcedureOf(window), &Testing::RecordingWindowProc);
}

} // namespace
} // namespace Lumira
