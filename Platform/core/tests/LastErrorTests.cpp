/*
 * Checks the last-error value, which each thread has for itself, and the table of system message
 * texts. Tests can replace or remove a text, and ResetProcessState puts the original table back.
 */
#include "Platform/core/LastError.h"

#include "Platform/core/ProcessReset.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(LastErrorTest, EachThreadKeepsItsOwn)
{
    Platform::SetLastError(ERROR_MORE_DATA);
    // Starts at 1 so that ERROR_SUCCESS, which is 0, can only have been stored by the other
    // thread.
    DWORD seenByOther = 1;
    std::thread other([&] {
        seenByOther = Platform::GetLastError();
        Platform::SetLastError(ERROR_PIPE_BUSY);
    });
    // After the join seenByOther can be read without a race, and the other thread's
    // ERROR_PIPE_BUSY is certain to have been set.
    other.join();
    EXPECT_EQ(seenByOther, ERROR_SUCCESS);
    EXPECT_EQ(Platform::GetLastError(), ERROR_MORE_DATA);
}

TEST(LastErrorTest, SystemTextsCanBeChangedOrRemovedUntilReset)
{
    EXPECT_EQ(Platform::FormatSystemMessage(ERROR_MOD_NOT_FOUND), "The specified module could not be found.\r\n");
    EXPECT_EQ(Platform::FormatSystemMessage(0xDEAD), std::nullopt);
    // nullopt makes a known code unknown, while the next line gives a text to a code that had
    // none. The reset has to undo both kinds of change.
    Platform::SetSystemMessageForTest(ERROR_MOD_NOT_FOUND, std::nullopt);
    Platform::SetSystemMessageForTest(0xDEAD, "Odd.\r\n");
    EXPECT_EQ(Platform::FormatSystemMessage(ERROR_MOD_NOT_FOUND), std::nullopt);
    EXPECT_EQ(Platform::FormatSystemMessage(0xDEAD), "Odd.\r\n");
    Platform::ResetProcessState();
    EXPECT_TRUE(Platform::FormatSystemMessage(ERROR_MOD_NOT_FOUND).has_value());
    EXPECT_EQ(Platform::FormatSystemMessage(0xDEAD), std::nullopt);
}

} // namespace
