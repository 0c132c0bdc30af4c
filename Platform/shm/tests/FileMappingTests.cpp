/*
 * Checks that a named mapping is created once and then shared by whoever opens its name, in this
 * process or in another under the same state root. The first creation fixes the size, and the name
 * lasts while some handle is open, whereas a view keeps its memory beyond that. Bytes written
 * through one view and read through another show that both reach the same memory.
 */
#include "Platform/shm/FileMapping.h"

#include "Platform/core/LastError.h"
#include "Platform/core/StateRoot.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Platform {
namespace {

class FileMappingTest : public Testing::PlatformTest {};

TEST_F(FileMappingTest, AMappingOpenedAgainKeepsItsSizeAndContent)
{
    auto first = FileMapping::Create("Lumira_Menu", 9600);
    ASSERT_TRUE(first);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_FALSE(first->AlreadyExisted());
    EXPECT_EQ(first->Size(), 9600u);
    MappedView writer = first->Map(ViewAccess::ReadWrite);
    ASSERT_TRUE(writer);
    ASSERT_EQ(writer.Size(), 9600u);
    std::memcpy(writer.Data(), "menu", 4);
    // Index 9599 is the last byte of the 9600, so the later reads cover both ends of the mapping.
    writer.Bytes()[9599] = 0x5A;

    // The sizes asked for lie below, at and above the existing one. Creation succeeds for each and
    // still reports 9600, so a caller must read Size() and look at the last error, not rely on
    // what it asked for.
    for (std::uint64_t asked : {100u, 9600u, 29600u}) {
        auto again = FileMapping::Create("Lumira_Menu", asked);
        ASSERT_TRUE(again) << asked;
        EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS) << asked;
        EXPECT_TRUE(again->AlreadyExisted());
        EXPECT_EQ(again->Size(), 9600u) << asked;
        MappedView reader = again->Map(ViewAccess::Read);
        ASSERT_EQ(reader.Size(), 9600u);
        EXPECT_EQ(std::memcmp(reader.Data(), "menu", 4), 0);
        EXPECT_EQ(reader.Bytes()[9599], 0x5A);
        // A view larger than the mapping is refused rather than given short.
        EXPECT_FALSE(again->Map(ViewAccess::ReadWrite, 0, 29600));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
}

TEST_F(FileMappingTest, OpeningAMappingThatIsNotThereFails)
{
    EXPECT_FALSE(FileMapping::Open("Global\\Lumira_IntelAPI_MccsHandle_Cache"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // The Local name exists from here on, yet the Global one still cannot be opened: the prefix is
    // part of which object is meant.
    auto local = FileMapping::Create("Local\\Lumira_IntelAPI_MccsHandle_Cache", 16);
    ASSERT_TRUE(local);
    EXPECT_FALSE(FileMapping::Open("Global\\Lumira_IntelAPI_MccsHandle_Cache"));
    EXPECT_TRUE(FileMapping::Open("Lumira_IntelAPI_MccsHandle_Cache")); // the session's own namespace
}

TEST_F(FileMappingTest, BadArgumentsAreRefused)
{
    EXPECT_FALSE(FileMapping::Create("", 16));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(FileMapping::Create("zero", 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    auto mapping = FileMapping::Create("views", 8192);
    ASSERT_TRUE(mapping);
    // Offset 8192 is the very end of the mapping and leaves nothing to view; offset 100 lies
    // inside it but is no multiple of the page size.
    EXPECT_FALSE(mapping->Map(ViewAccess::Read, 8192));
    EXPECT_FALSE(mapping->Map(ViewAccess::Read, 100));
}

TEST_F(FileMappingTest, TheLastCloseRemovesTheMappingButNotItsViews)
{
    auto first = FileMapping::Create("block", 64);
    auto second = FileMapping::Open("block");
    ASSERT_TRUE(first && second);
    MappedView view = first->Map(ViewAccess::ReadWrite);
    ASSERT_TRUE(view);
    view.Bytes()[0] = 7;

    // The creator's handle goes first. The name must survive on the second handle alone, so a
    // third can still be opened and finds the 7.
    first.reset();
    auto third = FileMapping::Open("block");
    ASSERT_TRUE(third);
    EXPECT_EQ(third->Map(ViewAccess::Read).Bytes()[0], 7);

    second.reset();
    third.reset();
    // With all three handles closed the name is gone, but the view taken from the first still
    // reads its byte. Creating the name again therefore gives a new mapping, of 128 bytes instead
    // of 64.
    EXPECT_FALSE(FileMapping::Open("block"));
    EXPECT_EQ(view.Bytes()[0], 7);
    auto fresh = FileMapping::Create("block", 128);
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(fresh->AlreadyExisted());
    EXPECT_EQ(fresh->Size(), 128u);
}

TEST_F(FileMappingTest, AnotherProcessOfTheRootSeesTheSameMemory)
{
    auto mapping = FileMapping::Create("shared", 4096);
    ASSERT_TRUE(mapping);
    const int code = Testing::RunInChild([] {
        auto opened = FileMapping::Open("shared");
        if (!opened || opened->Size() != 4096) {
            return 1;
        }
        MappedView view = opened->Map(ViewAccess::ReadWrite);
        if (!view) {
            return 2;
        }
        std::memcpy(view.Data(), "child", 5);
        return 0;
    });
    ASSERT_EQ(code, 0);
    // The child has exited by now, so its write is complete. The temporary view lives until the
    // end of the full expression, long enough for memcmp to read through it.
    EXPECT_EQ(std::memcmp(mapping->Map(ViewAccess::Read).Data(), "child", 5), 0);
}

TEST_F(FileMappingTest, MappingsOfDifferentStateRootsNeverMeet)
{
    auto here = FileMapping::Create("same-name", 32);
    ASSERT_TRUE(here);
    SetStateRootOverride(Root() / "other");
    EXPECT_FALSE(FileMapping::Open("same-name"));
    auto there = FileMapping::Create("same-name", 64);
    // The root is put back before the ASSERT, which would leave the test early with the other root
    // still set.
    SetStateRootOverride(Root());
    ASSERT_TRUE(there);
    EXPECT_FALSE(there->AlreadyExisted());
    EXPECT_EQ(FileMapping::Open("same-name")->Size(), 32u);
}

} // namespace
} // namespace Platform
