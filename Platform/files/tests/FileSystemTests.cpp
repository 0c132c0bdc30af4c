#include "Platform/files/FileSystem.h"

#include "Platform/core/LastError.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

class FileSystemTest : public Platform::Testing::PlatformTest {
protected:
    void TearDown() override { Platform::SetAtomicWriteFaultForTest(false); }

    static std::size_t EntriesIn(const fs::path& folder)
    {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) {
            ++n;
        }
        return n;
    }
};

TEST_F(FileSystemTest, AtomicWriteReplacesTheWholeFile)
{
    const fs::path file = Root() / "settings.json";
    ASSERT_TRUE(Platform::WriteFileAtomic(file, "a much longer first version"));
    ASSERT_TRUE(Platform::WriteFileAtomic(file, std::string("short\0binary", 12)));
    EXPECT_EQ(Platform::ReadWholeFile(file), std::string("short\0binary", 12));
    EXPECT_EQ(EntriesIn(Root()), 1u);
}

TEST_F(FileSystemTest, AWriteThatFailsBeforeTheRenameKeepsTheOldFileAndLeavesNoTemporary)
{
    const fs::path file = Root() / "settings.json";
    ASSERT_TRUE(Platform::WriteFileAtomic(file, "old"));
    Platform::SetAtomicWriteFaultForTest(true);
    EXPECT_FALSE(Platform::WriteFileAtomic(file, "new"));
    Platform::SetAtomicWriteFaultForTest(false);
    EXPECT_EQ(Platform::ReadWholeFile(file), "old");
    EXPECT_EQ(EntriesIn(Root()), 1u);
}

TEST_F(FileSystemTest, AtomicWriteKeepsThePermissionBitsOfTheFileItReplaces)
{
    const fs::path file = Root() / "private.dat";
    ASSERT_TRUE(Platform::WriteFileAtomic(file, "1"));
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    ASSERT_TRUE(Platform::WriteFileAtomic(file, "2"));
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(FileSystemTest, AtomicWriteIntoAMissingFolderFails)
{
    EXPECT_FALSE(Platform::WriteFileAtomic(Root() / "missing" / "file", "x"));
    EXPECT_EQ(Platform::GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(FileSystemTest, ReadingAMissingFileTellsFileFromFolder)
{
    EXPECT_FALSE(Platform::ReadWholeFile(Root() / "absent.txt").has_value());
    EXPECT_EQ(Platform::GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(Platform::ReadWholeFile(Root() / "absent" / "file.txt").has_value());
    EXPECT_EQ(Platform::GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(FileSystemTest, AppendCreatesTheFileThenOnlyAddsToIt)
{
    const fs::path file = Root() / "log.txt";
    ASSERT_TRUE(Platform::AppendToFile(file, "one"));
    ASSERT_TRUE(Platform::AppendToFile(file, " two\n"));
    EXPECT_EQ(Platform::ReadWholeFile(file), "one two\n");

    EXPECT_FALSE(Platform::AppendToFile(Root() / "absent" / "log.txt", "x"));
    EXPECT_EQ(Platform::GetLastError(), ERROR_PATH_NOT_FOUND);
    fs::create_directory(Root() / "folder");
    EXPECT_FALSE(Platform::AppendToFile(Root() / "folder", "x"));
    EXPECT_EQ(Platform::GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(FileSystemTest, CreateDirectoryChainMakesEveryLevelAndFailsOverAFile)
{
    EXPECT_TRUE(Platform::CreateDirectoryChain(Root() / "a" / "b" / "c"));
    EXPECT_TRUE(fs::is_directory(Root() / "a" / "b" / "c"));
    EXPECT_TRUE(Platform::CreateDirectoryChain(Root() / "a" / "b"));
    ASSERT_TRUE(Platform::WriteFileAtomic(Root() / "a" / "file", "x"));
    EXPECT_FALSE(Platform::CreateDirectoryChain(Root() / "a" / "file"));
}

TEST_F(FileSystemTest, AttributesTellAFolderFromAFileNamedLikeOne)
{
    const fs::path data = *Platform::MapWindowsPath("C:\\ProgramData");
    ASSERT_TRUE(Platform::CreateDirectoryChain(data / "Marker.test"));
    ASSERT_TRUE(Platform::WriteFileAtomic(data / "NorvikVistrel.test", ""));

    EXPECT_EQ(Platform::GetFileAttributes("C:\\ProgramData\\Marker.test"), FILE_ATTRIBUTE_DIRECTORY);
    const DWORD file = Platform::GetFileAttributes("C:\\ProgramData\\NorvikVistrel.test");
    EXPECT_NE(file, INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(file & FILE_ATTRIBUTE_DIRECTORY, 0u);

    EXPECT_EQ(Platform::GetFileAttributes("C:\\ProgramData\\Absent.test"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(Platform::GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Platform::GetFileAttributes("C:\\Absent\\Absent.test"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(Platform::GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(Platform::GetFileAttributes("C:\\ProgramData\\..\\..\\"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(Platform::GetLastError(), ERROR_ACCESS_DENIED);
}

} // namespace
