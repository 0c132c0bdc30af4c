#include "Vistrel/core/threads/ThreadAffinity.h"

#include <gtest/gtest.h>

#include <thread>

namespace Lumira {
namespace {

// A check from its own thread passes; from another, a debug build stops.
TEST(ThreadAffinityDeathTest, TheFirstThreadToCheckOwnsTheStateUntilItIsDetached)
{
#ifdef NDEBUG
    GTEST_SKIP() << "release builds check nothing";
#endif
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    ThreadAffinity affinity;
    std::thread([&affinity] { affinity.Check(); }).join();
    EXPECT_DEATH(affinity.Check(), "called off the thread that owns this state");

    // Detached, the state goes to the next thread that checks, and stays there.
    affinity.Detach();
    affinity.Check();
    affinity.Check();
    EXPECT_DEATH(std::thread([&affinity] { affinity.Check(); }).join(), "ThreadAffinityTests.cpp");
}

} // namespace
} // namespace Lumira
