/*
 * Checks on which thread a coroutine goes on after `co_await caller.Resume()`, once it has moved
 * to the pool. GoAndComeBack makes the round trip and notes the threads and the outcome in a
 * shared Trip. Two promises can hold it on its worker, so that a test, and not timing, decides
 * what happens to the dispatcher before the return is allowed. The cases are a manual dispatcher,
 * a threaded one, a plain thread with none, and a manual one that is stopped.
 */
#include "Platform/async/CallerContext.h"
#include "Platform/async/Dispatcher.h"
#include "Platform/async/FireAndForget.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

using Platform::CallerContext;
using Platform::Dispatcher;
using Platform::Task;

class CallerContextTest : public Platform::Testing::PlatformTest {};

// The ids are plain fields, written before `done` is set; a thread that has seen `done` true may
// read them without a lock.
struct Trip {
    std::thread::id started;
    std::thread::id worker;
    std::thread::id back;
    std::atomic<bool> done{false};
    std::atomic<bool> lost{false};
};

// Starts where it is called, works on the pool, then comes back.
Task<void> GoAndComeBack(std::shared_ptr<Trip> trip, std::promise<void>* onWorker = nullptr,
                         std::shared_future<void> mayReturn = {})
{
    // Must be made before the hop, while the coroutine is still on the thread it has to come back
    // to.
    CallerContext caller;
    trip->started = std::this_thread::get_id();
    co_await Platform::resume_background();
    trip->worker = std::this_thread::get_id();
    if (onWorker) {
        // Blocks this pool thread until the test allows the return. `mayReturn` is used only
        // together with `onWorker`, because waiting on a default-made shared_future is not valid.
        onWorker->set_value();
        mayReturn.wait();
    }
    try {
        co_await caller.Resume();
    } catch (const std::runtime_error&) {
        trip->lost = true;
        trip->done = true;
        co_return;
    }
    trip->back = std::this_thread::get_id();
    trip->done = true;
}

// One pump is not enough, since the return may not be queued yet when RunPending finds nothing to
// do. Call it on the dispatcher's own thread.
void PumpUntilDone(Dispatcher& ui, const Trip& trip)
{
    while (!trip.done) {
        ui.RunPending();
        std::this_thread::yield();
    }
}

TEST_F(CallerContextTest, OnAUiThreadTheRestRunsThereOnlyWhenItPumps)
{
    auto ui = Dispatcher::CreateManual();
    auto trip = std::make_shared<Trip>();
    std::promise<void> onWorker;
    std::promise<void> mayReturn;
    Task<void> task = GoAndComeBack(trip, &onWorker, mayReturn.get_future().share());
    onWorker.get_future().wait();
    mayReturn.set_value();
    PumpUntilDone(*ui, *trip);
    task.get();
    EXPECT_NE(trip->worker, std::this_thread::get_id());
    EXPECT_EQ(trip->back, std::this_thread::get_id());
    EXPECT_FALSE(trip->lost);
}

TEST_F(CallerContextTest, OnAThreadedDispatcherTheRestRunsOnItsThread)
{
    auto ui = Dispatcher::Create();
    auto trip = std::make_shared<Trip>();
    std::promise<Task<void>> started;
    ASSERT_TRUE(ui->Post([&] { started.set_value(GoAndComeBack(trip)); }));
    // The first get() yields the Task made on the dispatcher's thread, the second waits for the
    // trip to end. Waiting here, not in the posted work, leaves that thread free to run the
    // return.
    started.get_future().get().get();
    EXPECT_EQ(trip->back, trip->started);
    EXPECT_NE(trip->worker, trip->started);
}

TEST_F(CallerContextTest, WithoutAUiThreadTheRestStaysOnTheWorker)
{
    auto trip = std::make_shared<Trip>();
    std::thread plain([&] { GoAndComeBack(trip).get(); });
    plain.join();
    EXPECT_EQ(trip->back, trip->worker);
    EXPECT_FALSE(trip->lost);
}

// A caller gone before the work got back: the rest is told so, on the thread
// that dropped it, and the coroutine's frame with what it holds is freed,
// whether the return was refused or queued and never pumped.
TEST_F(CallerContextTest, AStoppedUiThreadFailsTheReturnAndFreesTheFrame)
{
    for (const bool stopFirst : {true, false}) {
        SCOPED_TRACE(stopFirst ? "refused" : "stopped while returning");
        auto ui = Dispatcher::CreateManual();
        auto trip = std::make_shared<Trip>();
        const std::weak_ptr<Trip> held = trip;
        // Kept apart from the Trip, which is gone by the time the test looks at the result.
        auto lost = std::make_shared<std::atomic<bool>>(false);
        std::promise<void> onWorker;
        std::promise<void> mayReturn;
        Platform::FireAndForget(
            [](std::shared_ptr<Trip> t, std::shared_ptr<std::atomic<bool>> flag, std::promise<void>* reached,
               std::shared_future<void> go) -> Task<void> {
                co_await GoAndComeBack(t, reached, go);
                *flag = t->lost.load();
            }(std::move(trip), lost, &onWorker, mayReturn.get_future().share()),
            "caller context test");
        onWorker.get_future().wait();
        if (stopFirst) {
            ui->Stop();
            mayReturn.set_value();
        } else {
            // The return may be queued before Stop or refused just after it; either way the trip
            // must count as lost.
            mayReturn.set_value();
            ui->Stop();
        }
        // The test's own reference was moved into the coroutine, so this ends only when the frames
        // have let go of the Trip. A leaked frame would hang here.
        while (!held.expired()) {
            std::this_thread::yield();
        }
        EXPECT_TRUE(*lost);
    }
}

} // namespace
