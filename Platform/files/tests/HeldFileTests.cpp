/*
 * Shows that a file written through HeldFile::Write counts as held until the writer's object ends
 * or its process dies, first within the test's own process and then with a child process.
 */
#include "Platform/files/HeldFile.h"

#include "Platform/files/FileSystem.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

namespace Platform {
namespace {

class HeldFileTest : public Testing::PlatformTest {};

TEST_F(HeldFileTest, AFileIsHeldWhileItsWriterKeepsIt)
{
    const auto file = Root() / "record";
    EXPECT_FALSE(IsFileHeld(file));
    {
        auto held = HeldFile::Write(file, "one");
        ASSERT_TRUE(held);
        EXPECT_EQ(ReadWholeFile(file), "one");
        EXPECT_TRUE(IsFileHeld(file)) << "this process's own hold answers too";
        // The hold travels with the move and ends with `moved` at the inner brace; the content
        // stays behind.
        HeldFile moved = std::move(*held);
        EXPECT_TRUE(IsFileHeld(file));
    }
    EXPECT_FALSE(IsFileHeld(file));
    EXPECT_EQ(ReadWholeFile(file), "one");

    ASSERT_TRUE(WriteFileAtomic(file, "plain"));
    EXPECT_FALSE(IsFileHeld(file)) << "a file written plainly names no live writer";
    EXPECT_FALSE(HeldFile::Write(Root() / "missing" / "record", "x"));
}

// A holder that died is no holder, even before its parent has reaped it.
TEST_F(HeldFileTest, AHolderKilledAndNotYetReapedHoldsNothing)
{
    const auto file = Root() / "record";
    Testing::HeldChild holder([&] {
        // The heap copy is never deleted, so the hold outlives the lambda and lasts as long as the
        // child's process does.
        auto held = HeldFile::Write(file, "child");
        return held ? (new HeldFile(std::move(*held)), 0) : 1;
    });
    ASSERT_EQ(holder.Ready(), 0);
    EXPECT_TRUE(IsFileHeld(file));
    holder.Kill();
    EXPECT_FALSE(IsFileHeld(file));
}

} // namespace
} // namespace Platform
