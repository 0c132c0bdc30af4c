// The UI thread's loop (Dispatcher::RunUntil) wakes for a post, a due timer,
// a wake and a stop, and for nothing else. The clock jumps to the deadline of
// any timed wait at once, so a loop that woke on a fixed beat would show it
// as asks at moments no timer was due.
#include "Platform/async/Dispatcher.h"
#include "Platform/async/DispatcherTimer.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Platform::Dispatcher;
using Platform::DispatcherTimer;

class UiLoopTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override
    {
        TestClock().SetAutoAdvance(true);
        start_ = TestClock().TickCount64();
    }

    // Runs the loop until `done` says yes; each ask is recorded as the ms since the start it came at.
    void Run(const std::function<bool()>& done)
    {
        ui_->RunUntil([&] {
            asks_.push_back(TestClock().TickCount64() - start_);
            return done();
        });
    }

    std::shared_ptr<Dispatcher> ui_ = Dispatcher::CreateManual();
    std::uint64_t start_ = 0;
    std::vector<std::uint64_t> asks_;
};

TEST_F(UiLoopTest, ItWakesAtEachDueTickAndNotForAStoppedTimerNorBetween)
{
    DispatcherTimer ticking(ui_);
    ticking.Interval(100ms);
    int ticks = 0;
    auto token = ticking.Tick.Add([&](DispatcherTimer&) { ++ticks; });
    ASSERT_TRUE(ticking.Start());
    DispatcherTimer stopped(ui_);
    stopped.Interval(50ms);
    ASSERT_TRUE(stopped.Start());
    stopped.Stop();

    Run([&] { return ticks == 3; });
    EXPECT_EQ(asks_, (std::vector<std::uint64_t>{0, 100, 200, 300}));
}

TEST_F(UiLoopTest, WorkQueuedBeforeTheLoopRunsWithoutASleep)
{
    bool ran = false;
    ASSERT_TRUE(ui_->Post([&] { ran = true; }));
    DispatcherTimer later(ui_);
    later.Interval(1h);
    ASSERT_TRUE(later.Start());
    Run([&] { return ran; });
    EXPECT_EQ(asks_, (std::vector<std::uint64_t>{0}));
}

// What another thread does once the loop has asked the first time, and how often the loop then asks.
struct FromAnotherThread {
    const char* name;
    void (*act)(Dispatcher& ui, std::atomic<bool>& flag);
    std::size_t asks;
};
void PrintTo(const FromAnotherThread& c, std::ostream* os) { *os << c.name; }

class UiLoopWakeTest : public UiLoopTest, public ::testing::WithParamInterface<FromAnotherThread> {};

TEST_P(UiLoopWakeTest, ItSleepsUntilAnotherThreadGivesItSomethingThenWakesOnce)
{
    std::atomic<bool> flag = false;
    std::thread other;
    Run([&] {
        // Read before the other thread exists, so the first ask always answers no.
        const bool done = flag.load();
        if (asks_.size() == 1)
            other = std::thread([&] { GetParam().act(*ui_, flag); });
        return done;
    });
    other.join();
    EXPECT_EQ(asks_, std::vector<std::uint64_t>(GetParam().asks, 0)) << "no timed wait, one ask per wake";
}

INSTANTIATE_TEST_SUITE_P(
    Table, UiLoopWakeTest,
    ::testing::Values(
        FromAnotherThread{"Post",
                          [](Dispatcher& ui, std::atomic<bool>& flag) {
                              if (!ui.Post([&flag] { flag = true; }))
                                  ADD_FAILURE() << "the post was refused";
                          },
                          2},
        FromAnotherThread{"WakeAfterTheFlagItReads",
                          [](Dispatcher& ui, std::atomic<bool>& flag) {
                              flag = true;
                              ui.Wake();
                          },
                          2},
        // A stop ends the loop without another ask.
        FromAnotherThread{"Stop", [](Dispatcher& ui, std::atomic<bool>&) { ui.Stop(); }, 1}),
    [](const ::testing::TestParamInfo<FromAnotherThread>& info) { return std::string(info.param.name); });

TEST_F(UiLoopTest, TheLoopIsTheManualDispatchersOnItsOwnThread)
{
    bool refused = false;
    std::thread([&] {
        try {
            ui_->RunUntil([] { return true; });
        } catch (const std::logic_error&) {
            refused = true;
        }
    }).join();
    EXPECT_TRUE(refused);
    EXPECT_THROW(Dispatcher::Create()->RunUntil([] { return true; }), std::logic_error);
}

} // namespace
