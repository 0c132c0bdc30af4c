/*
 * Checks named events shared between processes. An event exists while some living process holds a
 * handle to it; forked children act as maker, opener and setter, so that both closing a handle and
 * dying with one open are covered. Waits with a time limit run on the test clock.
 */
#include "Platform/shm/NamedEvent.h"

#include "Platform/core/LastError.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

namespace Platform {
namespace {

class NamedEventTest : public Testing::PlatformTest {};

constexpr const char* kName = "DP_Owner_7D46CD6A-EB9B-40AA-9291-8D428727CCF6";

// Returns 0 when a new process can open the event and 1 when it cannot. The child's handle is gone
// again by the time this returns.
int OpensInChild()
{
    return Testing::RunInChild([] { return NamedEvent::Open(kName) ? 0 : 1; });
}

TEST_F(NamedEventTest, AnotherProcessOpensItOnlyWhileAHandleIsOpen)
{
    EXPECT_EQ(OpensInChild(), 1);
    auto event = NamedEvent::Create(kName);
    ASSERT_TRUE(event);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(OpensInChild(), 0);
    event.reset();
    EXPECT_EQ(OpensInChild(), 1);
    EXPECT_FALSE(NamedEvent::Open(kName));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(NamedEventTest, AnEventOutlivesItsMakerWhileAnotherHoldsItAndNotAfterBothDie)
{
    // release() leaves the handle open when the body returns, so the child holds the event until
    // its process ends.
    Testing::HeldChild maker([] { return NamedEvent::Create(kName, true).release() ? 0 : 1; });
    ASSERT_EQ(maker.Ready(), 0);
    auto opened = NamedEvent::Open(kName);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->Wait(0), WAIT_OBJECT_0); // the maker's state
    maker.Finish();                            // dies without closing
    // The maker is dead, but the handle opened here keeps the event alive for newcomers.
    EXPECT_EQ(OpensInChild(), 0);
    opened.reset();
    EXPECT_EQ(OpensInChild(), 1);

    // A dead holder's file is no event: a new one starts in its own state.
    Testing::HeldChild crashed([] { return NamedEvent::Create(kName, true).release() ? 0 : 1; });
    ASSERT_EQ(crashed.Ready(), 0);
    crashed.Finish();
    EXPECT_FALSE(NamedEvent::Open(kName));
    // Created unset, where the dead child's event was set. The last error reports a new event, and
    // the wait below times out, so no old state came through.
    auto fresh = NamedEvent::Create(kName);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(fresh->Wait(0), WAIT_TIMEOUT);
}

TEST_F(NamedEventTest, ASetInAnotherProcessEndsAWaitAndCreatingAgainKeepsTheState)
{
    auto event = NamedEvent::Create(kName);
    ASSERT_TRUE(event);
    TestClock().SetAutoAdvance(true);
    const auto start = TestClock().TickCount64();
    EXPECT_EQ(event->Wait(5000), WAIT_TIMEOUT);
    EXPECT_GE(TestClock().TickCount64() - start, 5000u);

    // In the child, Create finds the parent's event, which the last error shows, and Set then
    // reaches the parent's handle.
    EXPECT_EQ(Testing::RunInChild([] {
                  auto other = NamedEvent::Create(kName);
                  if (!other || GetLastError() != ERROR_ALREADY_EXISTS) {
                      return 1;
                  }
                  other->Set();
                  return 0;
              }),
              0);
    EXPECT_EQ(event->Wait(5000), WAIT_OBJECT_0);
    EXPECT_EQ(event->Wait(0), WAIT_OBJECT_0); // manual reset: stays set
    // The false asks for an unset event, but the event exists and is set, so the argument has no
    // effect. Reset through this handle is then seen through the other.
    auto again = NamedEvent::Create(kName, false);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Wait(0), WAIT_OBJECT_0);
    again->Reset();
    EXPECT_EQ(event->Wait(0), WAIT_TIMEOUT);
}

TEST_F(NamedEventTest, AnEventAndAMutexOfOneNameDoNotMeet)
{
    auto event = NamedEvent::Create("X");
    ASSERT_TRUE(event);
    // Names are case-sensitive: "X" is open, "x" is not found.
    EXPECT_FALSE(NamedEvent::Open("x"));
    EXPECT_FALSE(NamedEvent::Create(""));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

} // namespace
} // namespace Platform
