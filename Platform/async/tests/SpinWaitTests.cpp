/*
 * Checks a spin that asks a predicate repeatedly until it holds or a time bound runs out, and that
 * adapts the bound to how earlier spins went. Until reports whether the event came, and Bound
 * shows what was learned, so the cases feed in runs of quick or hopeless waits and then read the
 * bound. It moves between the constructor's value and a sixteenth of it.
 */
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

TEST(AdaptiveSpinTest, OneWaitTooLongEndsItsSpinButLeavesTheBound)
{
    AdaptiveSpin spin(1ms);
    EXPECT_FALSE(spin.Until([] { return false; }));
    // A single failure isn't enough to change the bound; GivenUp below repeats it 40 times.
    EXPECT_EQ(spin.Bound(), 1ms);
}

TEST(AdaptiveSpinTest, QuickEventsShortenTheBoundDownToItsFloor)
{
    AdaptiveSpin spin(1s);
    for (int i = 0; i < 50; ++i) {
        int asked = 0;
        EXPECT_TRUE(spin.Until([&] { return ++asked == 2; }));
    }
    // The floor is a sixteenth of the starting bound, here 62.5 ms.
    EXPECT_EQ(spin.Bound(), std::chrono::nanoseconds(1s) / 16);
}

AdaptiveSpin& GivenUp(AdaptiveSpin& spin)
{
    for (int i = 0; i < 40; ++i) {
        EXPECT_FALSE(spin.Until([] { return false; }));
    }
    return spin;
}

TEST(AdaptiveSpinTest, MostlyLongWaitsMakeItGiveUpDownToTheFloor)
{
    AdaptiveSpin spin(1ms);
    EXPECT_EQ(GivenUp(spin).Bound(), std::chrono::nanoseconds(1ms) / 16);
}

TEST(AdaptiveSpinTest, AfterGivingUpAProbeThatCatchesTheEventSpinsAgain)
{
    AdaptiveSpin spin(1ms);
    GivenUp(spin);
    // One spin in 16 probes with the longest bound; a second ask always comes within it.
    for (int i = 0; i < 16; ++i) {
        int asked = 0;
        EXPECT_TRUE(spin.Until([&] { return ++asked == 2; }));
    }
    EXPECT_GT(spin.Bound(), std::chrono::nanoseconds(1ms) / 16);
}

TEST(AdaptiveSpinTest, AnEventSetByAnotherThreadEndsTheSpin)
{
    // The bound is far longer than the setter needs, so only the event can end the spin.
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
    // The second ask would have succeeded, so false together with a count of 1 proves there was no
    // second ask.
    EXPECT_FALSE(spin.Until([&] { return ++asked > 1; }));
    EXPECT_EQ(asked, 1);
}

} // namespace
