#include "Platform/async/SpinWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Platform::AdaptiveSpin;
using namespace std::chrono_literals;

TEST(AdaptiveSpinTest, AnEventAlreadyThereIsTakenWithoutSpinning)
{
    AdaptiveSpin spin(1ms);
    int asked = 0;
    EXPECT_TRUE(spin.Until([&] { return ++asked > 0; }));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(spin.Bound(), 1ms);
}

TEST(AdaptiveSpinTest, TheSpinEndsAsSoonAsTheEventComes)
{
    AdaptiveSpin spin(1s);
    int asked = 0;
    EXPECT_TRUE(spin.Until([&] { return ++asked == 10; }));
    EXPECT_EQ(asked, 10);
}

TEST(AdaptiveSpinTest, AnEventThatNeverComesEndsTheSpinAndShortensTheNext)
{
    AdaptiveSpin spin(1ms);
    EXPECT_FALSE(spin.Until([] { return false; }));
    EXPECT_EQ(spin.Bound(), 750us);
}

TEST(AdaptiveSpinTest, LongWaitsBringTheBoundDownToItsFloorAndNoLower)
{
    AdaptiveSpin spin(1ms);
    for (int i = 0; i < 40; ++i) {
        EXPECT_FALSE(spin.Until([] { return false; }));
    }
    EXPECT_EQ(spin.Bound(), std::chrono::nanoseconds(1ms) / 16);
}

TEST(AdaptiveSpinTest, AnEventSetByAnotherThreadEndsTheSpin)
{
    AdaptiveSpin spin(1h);
    std::atomic<bool> set{false};
    std::thread setter([&] { set.store(true); });
    EXPECT_TRUE(spin.Until([&] { return set.load(); }));
    setter.join();
}

TEST(AdaptiveSpinTest, ANoughtBoundNeverSpins)
{
    AdaptiveSpin spin(0ns);
    int asked = 0;
    EXPECT_FALSE(spin.Until([&] { return ++asked > 1; }));
    EXPECT_EQ(asked, 1);
}

} // namespace
