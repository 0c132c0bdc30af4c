/*
 * Checks that Delay takes its time from the installed Clock, so that hours pass at once under the
 * manual test clock, and that an awaiting coroutine goes on away from its caller's thread.
 * GatedClock wraps the test clock to hold a sleep back until the awaiting coroutine has suspended.
 */
#include "Platform/async/Delay.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Platform::Task;

class DelayTest : public Platform::Testing::PlatformTest {};

TEST_F(DelayTest, AnHourOnTheTestClockReturnsAtOnce)
{
    const std::uint64_t before = TestClock().TickCount64();
    Platform::Delay(1h).get();
    EXPECT_EQ(TestClock().TickCount64() - before, 3'600'000u);
    // Exactly one sleep of the full length is expected, so a delay cut into slices would fail here
    // even though the clock moved by the same 3,600,000 ms.
    EXPECT_THAT(TestClock().Sleeps(), ::testing::ElementsAre(Platform::Milliseconds(1h)));
}

// The test clock, with sleeps held until the test opens the gate: a delay that
// ended before its caller awaited it would let the caller go on on its own thread.
class GatedClock final : public Platform::Clock {
public:
    explicit GatedClock(Platform::ManualClock& clock) : clock_(clock) {}

    Platform::SystemTime UtcNow() const override { return clock_.UtcNow(); }
    std::chrono::minutes LocalOffset() const override { return clock_.LocalOffset(); }
    std::uint64_t TickCount64() const override { return clock_.TickCount64(); }
    void SleepFor(Platform::Milliseconds duration) override
    {
        // `open_` stays true once set, so a sleep that begins after Open() passes straight
        // through.
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [&] { return open_; });
        clock_.SleepFor(duration);
    }
    bool WaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, Platform::Milliseconds timeout,
                 const std::function<bool()>& ready) override
    {
        // Not gated: only SleepFor is held back.
        return clock_.WaitFor(lock, cv, timeout, ready);
    }

    void Open()
    {
        std::lock_guard lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }

private:
    Platform::ManualClock& clock_;
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

TEST_F(DelayTest, AnAwaitingCoroutineGoesOnAfterTheDelayOnThePool)
{
    auto gated = std::make_shared<GatedClock>(TestClock());
    Platform::SetClock(gated);
    auto body = [](std::thread::id caller) -> Task<bool> {
        const std::uint64_t before = Platform::GetClock().TickCount64();
        co_await Platform::Delay(3s);
        co_return Platform::GetClock().TickCount64() - before == 3000u && std::this_thread::get_id() != caller;
    };
    // The body runs on this thread up to its co_await, and the gate opens only after the call
    // returns. A Delay that slept on the calling thread would therefore hang here.
    auto task = body(std::this_thread::get_id());
    gated->Open();
    EXPECT_TRUE(task.get());
}

TEST_F(DelayTest, ANegativeDelayIsNoDelay)
{
    const std::uint64_t before = TestClock().TickCount64();
    Platform::Delay(-5s).get();
    // Equality catches a clock moved either way, forward or back by 5,000 ms.
    EXPECT_EQ(TestClock().TickCount64(), before);
}

} // namespace
