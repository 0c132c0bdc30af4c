#include "Platform/core/LastError.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(LastErrorTest, EachThreadKeepsItsOwn)
{
    Platform::SetLastError(ERROR_MORE_DATA);
    DWORD seenByOther = 1;
    std::thread other([&] {
        seenByOther = Platform::GetLastError();
        Platform::SetLastError(ERROR_PIPE_BUSY);
    });
    other.join();
    EXPECT_EQ(seenByOther, ERROR_SUCCESS);
    EXPECT_EQ(Platform::GetLastError(), ERROR_MORE_DATA);
}

} // namespace
