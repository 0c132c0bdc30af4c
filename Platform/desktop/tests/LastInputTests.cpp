/*
 * Checks GetLastInputInfo against the test clock: the reported tick stays fixed until
 * NoteUserInput runs, and a null or wrongly sized record is refused.
 */
#include "Platform/desktop/LastInput.h"

#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

namespace Platform {
namespace {

class LastInputTest : public Testing::PlatformTest {};

TEST_F(LastInputTest, TheLastInputIsTheClocksTickOfTheInput)
{
    LASTINPUTINFO info;
    ASSERT_TRUE(GetLastInputInfo(&info));
    const DWORD first = info.dwTime;
    EXPECT_EQ(first, TestClock().TickCount32()); // no input yet: the first question's time
    TestClock().Advance(Milliseconds(1500));
    ASSERT_TRUE(GetLastInputInfo(&info));
    EXPECT_EQ(info.dwTime, first);
    NoteUserInput();
    // The clock moves on after the input, so now minus dwTime must be 900; a tick taken at query
    // time would give 0.
    TestClock().Advance(Milliseconds(900));
    ASSERT_TRUE(GetLastInputInfo(&info));
    EXPECT_EQ(TestClock().TickCount32() - info.dwTime, 900u);
}

TEST_F(LastInputTest, ARecordOfAnotherSizeIsRefused)
{
    LASTINPUTINFO info;
    info.cbSize = 4;
    info.dwTime = 7;
    EXPECT_FALSE(GetLastInputInfo(&info));
    EXPECT_EQ(info.dwTime, 7u);
    EXPECT_FALSE(GetLastInputInfo(nullptr));
}

} // namespace
} // namespace Platform
