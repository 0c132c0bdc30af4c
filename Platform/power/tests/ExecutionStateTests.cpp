/*
 * Checks that execution state requests are kept per thread, that an accepted call returns the
 * state before it, and that refused flags return zero and leave no record.
 */
#include "Platform/power/ExecutionState.h"

#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace Platform::Power;

using ExecutionStateTest = Platform::Testing::PlatformTest;

TEST_F(ExecutionStateTest, EachThreadKeepsItsOwnContinuousRequestUntilWithdrawn)
{
    const EXECUTION_STATE awake = ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED;
    EXPECT_EQ(SetThreadExecutionState(awake), ES_CONTINUOUS);
    std::thread other([] { EXPECT_EQ(SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED), ES_CONTINUOUS); });
    // Taken before join, after which get_id no longer names the thread.
    const std::thread::id otherId = other.get_id();
    other.join();
    // A one-time reset leaves the lasting request as it was.
    EXPECT_EQ(SetThreadExecutionState(ES_DISPLAY_REQUIRED), awake);
    EXPECT_EQ(ThreadExecutionStateForTest(std::this_thread::get_id()), awake);
    EXPECT_EQ(ThreadExecutionStateForTest(otherId), ES_CONTINUOUS | ES_SYSTEM_REQUIRED);

    EXPECT_EQ(SetThreadExecutionState(ES_CONTINUOUS), awake);
    EXPECT_EQ(ThreadExecutionStateForTest(std::this_thread::get_id()), ES_CONTINUOUS);
    // Accepted calls are recorded in order: the first request, the other thread's, the one-time
    // reset and the withdrawal. The join fixes the other thread's call at index 1.
    ASSERT_EQ(ExecutionStateCallsForTest().size(), 4u);
    EXPECT_EQ(ExecutionStateCallsForTest()[1].thread, otherId);
}

TEST_F(ExecutionStateTest, FlagsTheSystemRefusesAnswerZeroAndChangeNothing)
{
    EXPECT_EQ(SetThreadExecutionState(ES_CONTINUOUS | ES_USER_PRESENT), 0u);
    EXPECT_EQ(SetThreadExecutionState(0x100u), 0u);
    // Zero here means that no call of this thread was accepted; after a withdrawal it would be
    // ES_CONTINUOUS.
    EXPECT_EQ(ThreadExecutionStateForTest(std::this_thread::get_id()), 0u);
    EXPECT_TRUE(ExecutionStateCallsForTest().empty());
}

} // namespace
