/*
 * Runs jobs on a thread that owns a window and checks that they run there, in order, and that the
 * window lives and dies with the thread. Recorded jobs note their name and thread id, which is
 * compared with the thread that owns the window. The tests on stopping first run one job, so that
 * the window exists, then hold the thread inside another. The test clock supplies the time that a
 * stop waits, so no real seconds pass.
 */
#include "Vistrel/core/jobs/ActionJob.h"
#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/threads/LumiraUiThread.h"
#include "Vistrel/core/tests/CoreTestWindows.h"

#include "Platform/core/DebugOutput.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Lumira {
namespace {

class LumiraUiThreadTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override { thread_.Start(); }

    // The release comes before the stop; a thread still held in a job could not leave its loop.
    void TearDown() override
    {
        TestClock().SetAutoAdvance(false);
        Release();
        thread_.Stop(LumiraThread::StopWaitMs);
    }

    std::shared_ptr<ILumiraJob> Record(std::string name)
    {
        return std::make_shared<ActionJob>([this, name](auto&, auto&, auto*) {
            std::lock_guard lock(mutex_);
            ran_.push_back({name, Platform::GetCurrentThreadId()});
        });
    }

    // Holds the thread inside a job until Release().
    void Block()
    {
        std::promise<void> started;
        auto running = started.get_future();
        // The job goes on waiting after this function has returned, so it takes its own copy of
        // the shared future. The local promise is only needed until the job has started.
        thread_.Post(PostKind::Normal, Delegate(std::make_shared<ActionJob>([&, gate = gate_](auto&, auto&, auto*) {
                         started.set_value();
                         gate.wait();
                     })),
                     nullptr);
        running.wait();
    }
    // Fulfils the promise only once, because tests call this and TearDown calls it again. After
    // it, a further Block in the same test would no longer hold the thread.
    void Release()
    {
        if (!released_) {
            released_ = true;
            release_.set_value();
        }
    }

    // Asks the window for its thread, so the expected id does not come from the jobs being
    // checked.
    DWORD WindowThreadId() const { return Platform::GetWindowThreadProcessId(thread_.GetWindow(), nullptr); }

    struct Run {
        std::string name;
        DWORD threadId;
        // Lets a whole list of runs be compared at once, both name and thread.
        bool operator==(const Run&) const = default;
    };

    // Declared first and so destroyed last, after the mutex and list its jobs write to. Jobs must
    // therefore be over by the end of TearDown.
    LumiraUiThread thread_;
    std::mutex mutex_;
    std::vector<Run> ran_;
    std::promise<void> release_;
    // Made from release_, so it must stay below it.
    std::shared_future<void> gate_ = release_.get_future().share();
    bool released_ = false;
};

TEST_F(LumiraUiThreadTest, WorkPostedWhileTheWindowIsMadeRunsInOrderOnTheWindowsThread)
{
    std::shared_ptr<IWorkToken> first;
    std::shared_ptr<IWorkToken> second;
    thread_.Post(PostKind::Normal, Delegate(Record("first")), &first);
    thread_.Post(PostKind::Normal, Delegate(Record("second")), &second);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Both waits come before the window and ran_ are read: by then the window exists and neither
    // job will write to the list again.
    EXPECT_EQ(first->Wait(-1).status, JobResult::Done);
    EXPECT_EQ(second->Wait(-1).status, JobResult::Done);

    ASSERT_NE(thread_.GetWindow(), nullptr);
    EXPECT_EQ(Platform::GetClassName(thread_.GetWindow()), "Lumira_UI_THREAD_MSG_WNDCLASS");
    const DWORD owner = WindowThreadId();
    EXPECT_NE(owner, Platform::GetCurrentThreadId());
    EXPECT_EQ(ran_, (std::vector<Run>{{"first", owner}, {"second", owner}}));
}

TEST_F(LumiraUiThreadTest, JobsMakeWindowsThatTheThreadsLoopDrives)
{
    HWND made = nullptr;
    // A window belongs to the thread that makes it, so it has to be made inside a job.
    thread_.Execute(Delegate(std::make_shared<ActionJob>([&](auto&, auto&, auto*) { made = Testing::MakeTestWindow(); })));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Platform::GetWindowThreadProcessId(made, nullptr), WindowThreadId());

    // A message sent from here is handled by the thread's loop.
    Platform::SendMessage(made, WM_USER + 7, 0, 0);
    // SendMessage returns only after the window has handled the message, so the list can be read
    // at once.
    auto messages = Testing::OwnProcedureMessages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), WM_USER + 7), messages.end());
}

TEST_F(LumiraUiThreadTest, ExecuteAndKindOneFromTheThreadItselfRunInline)
{
    // Needs no lock: every entry is added on the one thread, and it is read after the outer
    // Execute has returned.
    std::vector<std::string> order;
    thread_.Execute(Delegate(std::make_shared<ActionJob>([&](auto&, auto&, auto*) {
        order.push_back("outer");
        thread_.Execute(Delegate(std::make_shared<ActionJob>([&](auto&, auto&, auto*) { order.push_back("inner"); })));
        thread_.Post(PostKind::InlineOrPriority,
                     Delegate(std::make_shared<ActionJob>([&](auto&, auto&, auto*) { order.push_back("kind 1"); })),
                     nullptr);
        order.push_back("outer done");
    })));
    EXPECT_EQ(order, (std::vector<std::string>{"outer", "inner", "kind 1", "outer done"}));
}

TEST_F(LumiraUiThreadTest, StopEndsTheLoopJoinsAndRefusesPosts)
{
    thread_.Execute(Delegate(Record("one")));
    // Fetched before the stop, so that the old handle can be tested once the window should be
    // gone.
    HWND window = thread_.GetWindow();
    ASSERT_TRUE(Platform::IsWindow(window));

    thread_.Stop(LumiraThread::StopWaitMs);

    EXPECT_FALSE(thread_.IsRunning());
    EXPECT_FALSE(Platform::IsWindow(window));
    std::shared_ptr<IWorkToken> refused;
    thread_.Post(PostKind::Normal, Delegate(Record("refused")), &refused);
    EXPECT_EQ(refused, nullptr);
    EXPECT_THROW(thread_.Execute(Delegate(Record("refused"))), std::bad_exception);
}

TEST_F(LumiraUiThreadTest, AStoppedThreadStartsAgainWithANewWindow)
{
    thread_.Execute(Delegate(Record("before")));
    HWND before = thread_.GetWindow();
    thread_.Stop(LumiraThread::StopWaitMs);

    thread_.Start();
    // Waits until the restarted thread has run a job, so its new window can be compared below.
    thread_.Execute(Delegate(Record("after")));
    EXPECT_TRUE(thread_.IsRunning());
    EXPECT_NE(thread_.GetWindow(), before);
    EXPECT_TRUE(Platform::IsWindow(thread_.GetWindow()));
}

TEST_F(LumiraUiThreadTest, AThreadThatDoesNotEndInTimeIsLeftStoppedAndLogged)
{
    // Makes sure the window exists before the thread is held, so the stop meets a running loop and
    // not a start in progress.
    thread_.Execute(Delegate(Record("window made")));
    Block();
    SetDebugLogLevel(ErrorLogLevel);
    Platform::DebugCapture capture;
    const auto before = TestClock().TickCount64();
    TestClock().SetAutoAdvance(true);
    thread_.Stop(LumiraThread::StopWaitMs);
    TestClock().SetAutoAdvance(false);

    // The caller passes StopWaitMs, but the clock moves by exactly StopGiveUpMs, 1900, before the
    // stop gives up.
    EXPECT_EQ(TestClock().TickCount64() - before, LumiraUiThread::StopGiveUpMs);
    EXPECT_EQ(LumiraUiThread::StopGiveUpMs, 1900u);
    // Counts as stopped although the thread is still inside its job, and posts are refused from
    // now on.
    EXPECT_FALSE(thread_.IsRunning());
    std::shared_ptr<IWorkToken> refused;
    thread_.Post(PostKind::Normal, Delegate(Record("refused")), &refused);
    EXPECT_EQ(refused, nullptr);
    auto lines = capture.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "[LumiraUiThread::Stop] the thread did not stop within 1900 ms; left to end on its own."),
              lines.end());
    // Lets the thread that was left behind finish its job and end.
    Release();
}

TEST_F(LumiraUiThreadTest, AStopThatTimesOutCancelsTheWorkStillQueued)
{
    thread_.Execute(Delegate(Record("window made")));
    Block();
    std::shared_ptr<IWorkToken> queued;
    thread_.Post(PostKind::Normal, Delegate(Record("queued")), &queued);
    TestClock().SetAutoAdvance(true);
    thread_.Stop(LumiraThread::StopWaitMs);
    TestClock().SetAutoAdvance(false);

    // Checked while the thread is still held, so the stop itself must have cancelled the job.
    EXPECT_EQ(queued->GetState(), WorkOperation::Cancelled);
    Release();
    EXPECT_EQ(queued->Wait(-1).status, JobResult::None);
    std::lock_guard lock(mutex_);
    // Only "window made" was recorded; the blocking job records nothing, and the cancelled one
    // must not appear.
    EXPECT_EQ(ran_.size(), 1u);
}

TEST_F(LumiraUiThreadTest, StopWithoutWaitDoesNotWait)
{
    thread_.Execute(Delegate(Record("window made")));
    Block();
    const auto before = TestClock().TickCount64();
    thread_.Stop(0);
    // With 0 the stop returns without using clock time, even though the thread cannot end yet.
    EXPECT_EQ(TestClock().TickCount64(), before);
    EXPECT_FALSE(thread_.IsRunning());
    Release();
}

TEST(LumiraUiThreadLifetime, DestroyingARunningThreadStopsAndJoinsIt)
{
    // This test does not use the fixture, so it sets up its own state root, which must outlive the
    // thread below.
    Platform::Testing::TempStateRoot root;
    HWND window = nullptr;
    {
        LumiraUiThread thread;
        thread.Start();
        // An empty job, run only so that the window exists when its handle is read.
        thread.Execute(Delegate(std::make_shared<ActionJob>([](auto&, auto&, auto*) {})));
        window = thread.GetWindow();
    }
    // No Stop was called, so the window can only have gone through the destructor at the end of
    // the block.
    EXPECT_FALSE(Platform::IsWindow(window));
}

} // namespace
} // namespace Lumira
