/*
 * Checks that an ExclusiveFile keeps out a second open, in the same process and from another one,
 * and that the file opens again once the holder is gone. The remaining tests cover the two modes,
 * reading only what exists and creating or emptying for a write, with the last error each failure
 * leaves. Files are set up and read back through the FileSystem calls, outside the class under
 * test.
 */
#include "Platform/files/ExclusiveFile.h"

#include "Platform/core/LastError.h"
#include "Platform/files/FileSystem.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using Platform::ExclusiveFile;
using Mode = Platform::ExclusiveFile::Mode;

class ExclusiveFileTest : public Platform::Testing::PlatformTest {};

TEST_F(ExclusiveFileTest, ASecondOpenFailsWhileTheFirstHoldsTheFileAndSucceedsAfter)
{
    const auto file = Root() / "gdi.settings";
    ASSERT_TRUE(Platform::WriteFileAtomic(file, "0123456789"));
    {
        // The block bounds the hold: `held` is destroyed at its end, which the last open of this
        // test relies on.
        auto held = ExclusiveFile::Open(file, Mode::ReadExisting);
        ASSERT_TRUE(held);
        EXPECT_FALSE(ExclusiveFile::Open(file, Mode::ReadExisting));
        EXPECT_EQ(Platform::GetLastError(), ERROR_SHARING_VIOLATION);
        // A writer waiting its turn must not have emptied the held file.
        EXPECT_FALSE(ExclusiveFile::Open(file, Mode::CreateOrTruncate));
        EXPECT_EQ(held->Read(100), "0123456789");
    }
    EXPECT_TRUE(ExclusiveFile::Open(file, Mode::ReadExisting));
}

TEST_F(ExclusiveFileTest, AFileHeldByAnotherProcessDoesNotOpen)
{
    const auto file = Root() / "held.bin";
    ASSERT_TRUE(Platform::WriteFileAtomic(file, "x"));
    // Two pipes keep the processes in step: the child reports on `ready` that it has tried the
    // open, then waits on `release` until the parent has made its own attempt.
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto held = ExclusiveFile::Open(file, Mode::ReadExisting);
        const char state = held ? '1' : '0';
        (void)!::write(ready[1], &state, 1);
        char go;
        (void)!::read(release[0], &go, 1);
        ::_exit(0);
    }
    char state = 0;
    // Blocks until the child has reported, so the open below cannot run ahead of the child's.
    ASSERT_EQ(::read(ready[0], &state, 1), 1);
    ASSERT_EQ(state, '1');
    EXPECT_FALSE(ExclusiveFile::Open(file, Mode::ReadExisting));
    EXPECT_EQ(Platform::GetLastError(), ERROR_SHARING_VIOLATION);
    (void)!::write(release[1], "g", 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The child has been waited for and is gone. It left through _exit, which runs no destructors,
    // so the hold ended with the process itself.
    EXPECT_TRUE(ExclusiveFile::Open(file, Mode::ReadExisting));
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        ::close(fd);
}

TEST_F(ExclusiveFileTest, ReadingOpensOnlyAnExistingFile)
{
    EXPECT_FALSE(ExclusiveFile::Open(Root() / "missing.bin", Mode::ReadExisting));
    EXPECT_EQ(Platform::GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(ExclusiveFile::Open(Root() / "no-folder" / "missing.bin", Mode::ReadExisting));
    EXPECT_EQ(Platform::GetLastError(), ERROR_PATH_NOT_FOUND);
    // The failed open must not have created the file as a side effect.
    EXPECT_FALSE(std::filesystem::exists(Root() / "missing.bin"));
}

TEST_F(ExclusiveFileTest, WritingCreatesOrEmptiesAndTheShortWriteKnobCutsWrites)
{
    const auto file = Root() / "ramp.bin";
    ASSERT_TRUE(Platform::WriteFileAtomic(file, "old content that is long"));
    {
        auto out = ExclusiveFile::Open(file, Mode::CreateOrTruncate);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->Write("new"), 3u);
    }
    EXPECT_EQ(Platform::ReadWholeFile(file), "new");

    Platform::SetShortWriteForTest(2);
    {
        auto out = ExclusiveFile::Open(file, Mode::CreateOrTruncate);
        ASSERT_TRUE(out);
        // Six bytes are offered with the limit at two: the call reports 2, and the file must hold
        // just those two.
        EXPECT_EQ(out->Write("abcdef"), 2u);
    }
    EXPECT_EQ(Platform::ReadWholeFile(file), "ab");
}

} // namespace
