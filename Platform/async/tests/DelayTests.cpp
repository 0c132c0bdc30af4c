#include "Platform/async/Delay.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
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
    EXPECT_THAT(TestClock().Sleeps(), ::testing::ElementsAre(Platform::Milliseconds(1h)));
}

TEST_F(DelayTest, AnAwaitingCoroutineGoesOnAfterTheDelayOnThePool)
{
    auto body = [](std::thread::id caller) -> Task<bool> {
        const std::uint64_t before = Platform::GetClock().TickCount64();
        co_await Platform::Delay(3s);
        co_return Platform::GetClock().TickCount64() - before == 3000u && std::this_thread::get_id() != caller;
    };
    EXPECT_TRUE(body(std::this_thread::get_id()).get());
}

TEST_F(DelayTest, ANegativeDelayIsNoDelay)
{
    const std::uint64_t before = TestClock().TickCount64();
    Platform::Delay(-5s).get();
    EXPECT_EQ(TestClock().TickCount64(), before);
}

} // namespace
