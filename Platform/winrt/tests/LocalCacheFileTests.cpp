/*
 * Appends to and reads back files in the local cache folder, which must lie under the test's state
 * root. A forced fault and unsuitable names must both surface as std::runtime_error.
 */
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/LocalCacheFile.h"

#include <gtest/gtest.h>

namespace Platform {
namespace {

class LocalCacheFileTest : public Testing::PlatformTest {};

TEST_F(LocalCacheFileTest, AppendsCreateThenExtendTheFile)
{
    AppendToLocalCacheFile("BatteryTest.log", "first\n");
    AppendToLocalCacheFile("BatteryTest.log", "second\n");
    EXPECT_EQ(ReadLocalCacheFile("BatteryTest.log"), "first\nsecond\n");
    EXPECT_TRUE(LocalCacheFolder().string().starts_with(Root().string()));
}

TEST_F(LocalCacheFileTest, AFailedAppendIsAnErrorAndWritesNothing)
{
    SetLocalCacheAppendFaultForTest(true);
    EXPECT_THROW(AppendToLocalCacheFile("BatteryTest.log", "lost"), std::runtime_error);
    // The fault is switched off before reading. A result of nullopt, not an empty string, means
    // the failed append did not even create the file.
    SetLocalCacheAppendFaultForTest(false);
    EXPECT_EQ(ReadLocalCacheFile("BatteryTest.log"), std::nullopt);
}

TEST_F(LocalCacheFileTest, OnlyPlainFileNamesAreReached)
{
    // Empty names, names with a folder part and names with a leading dot are refused.
    for (const char* name : {"", "../escape.log", "a/b.log", ".hidden"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(AppendToLocalCacheFile(name, "x"), std::runtime_error);
    }
}

} // namespace
} // namespace Platform
