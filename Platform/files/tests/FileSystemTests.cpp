/*
 * Tests the file calls against a real folder: atomic replacement, reading, appending, making
 * folder chains and reading attributes. The atomic write gets the most attention, with an injected
 * fault, a writer process killed at random moments and several threads on one target. Two checks
 * recur there: the content must be one whole version, and the folder must hold one entry, so that
 * no temporary stays behind. Failing calls are mostly checked for their last error as well.
 */
#include "Platform/files/FileSystem.h"

#include "Platform/core/LastError.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>
#include <sched.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

class FileSystemTest : public Platform::Testing::PlatformTest {
protected:
    // Clears the injected fault after every test, so one that ends early cannot make the writes of
    // the next fail.
    void TearDown() override { Platform::SetAtomicWriteFaultForTest(false); }

    // Counts every entry, whatever its name, so a leftover temporary shows up without the test
    // knowing what it is called.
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
    // Shorter than the first version, so a tail left from it would show. The length of 12 is given
    // because the text holds a NUL.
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
    // The fault must cost only the new content: the target was not touched before the step that
    // failed.
    EXPECT_EQ(Platform::ReadWholeFile(file), "old");
    EXPECT_EQ(EntriesIn(Root()), 1u);
}

// Version `n` of a store big enough that a kill often lands inside its write.
std::string StoreVersion(unsigned n)
{
    // The first line carries the number and the rest follows from it, so a reader can rebuild the
    // expected text from the file alone. The fill letter repeats after 26 versions: 1 and 27 both
    // use 'b' and differ in the first line.
    return "version " + std::to_string(n) + "\n" + std::string(256 * 1024, static_cast<char>('a' + n % 26)) + "\nend\n";
}

// Takes the number from the first line, rebuilds that version and compares all of it, so a cut
// tail or a mix of two versions fails.
bool IsWholeVersion(const std::string& text)
{
    unsigned n = 0;
    return std::sscanf(text.c_str(), "version %u\n", &n) == 1 && text == StoreVersion(n);
}

TEST_F(FileSystemTest, AWriterKilledAtAnyMomentLeavesTheStoreWholeAndNoTemporaryAfterTheNextReadOrWrite)
{
    const fs::path file = Root() / "store.json";
    ASSERT_TRUE(Platform::WriteFileAtomic(file, StoreVersion(0)));
    // Seeded afresh on each run, so the kills fall at different moments from run to run.
    std::mt19937 random{std::random_device{}()};
    int killsMidWrite = 0;
    for (int kill = 0; kill < 20; ++kill) {
        {
            unsigned n = 0;
            // The counter rises before each write, so the child starts at version 1 and the text
            // changes every round.
            Platform::Testing::LoopingChild writer([&] { return Platform::WriteFileAtomic(file, StoreVersion(++n)); });
            ASSERT_TRUE(writer.AwaitRounds(std::uniform_int_distribution<int>(1, 3)(random)));
            // Between 0 and 4000 yields shift the kill to an arbitrary point of the child's
            // current round.
            for (int spin = std::uniform_int_distribution<int>(0, 4000)(random); spin > 0; --spin) {
                sched_yield();
            }
            writer.Kill();
        }
        // Counted before the read below, since that read is expected to clear the temporary away.
        // More than one entry here means the kill came while a temporary existed.
        killsMidWrite += EntriesIn(Root()) > 1 ? 1 : 0;
        const auto text = Platform::ReadWholeFile(file);
        ASSERT_TRUE(text) << "kill " << kill;
        EXPECT_TRUE(IsWholeVersion(*text)) << "kill " << kill << " left " << text->size() << " bytes";
        EXPECT_EQ(EntriesIn(Root()), 1u) << "kill " << kill << " left a temporary behind the next read";

        ASSERT_TRUE(Platform::WriteFileAtomic(file, StoreVersion(0)));
        EXPECT_EQ(EntriesIn(Root()), 1u) << "kill " << kill << " left a temporary behind the next write";
    }
    // Without one such kill the checks above would have passed without ever meeting a leftover
    // temporary.
    EXPECT_GT(killsMidWrite, 0) << "no kill landed inside a write, so none left a temporary to take over";
}

// Writers of one target share its one temporary: none may fail, tear the file
// or rename another's half-written temporary.
TEST_F(FileSystemTest, WritersOfOneTargetAtOnceEachSucceedAndLeaveOneWholeVersion)
{
    const fs::path file = Root() / "store.json";
    std::atomic<int> failures{0};
    std::vector<std::thread> writers;
    for (unsigned w = 0; w < 4; ++w) {
        // `w` is captured by value because the loop goes on changing it while the thread runs; the
        // file and the counter are shared by reference.
        writers.emplace_back([&, w] {
            for (unsigned i = 0; i < 25; ++i) {
                // The numbers do not overlap between writers (0 to 24, 100 to 124, up to 324), so
                // each write has its own content. Failures are only counted here and checked after
                // the join.
                if (!Platform::WriteFileAtomic(file, StoreVersion(w * 100 + i))) {
                    ++failures;
                }
            }
        });
    }
    for (auto& writer : writers) {
        writer.join();
    }
    EXPECT_EQ(failures.load(), 0);
    const auto text = Platform::ReadWholeFile(file);
    ASSERT_TRUE(text);
    EXPECT_TRUE(IsWholeVersion(*text));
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
    // The mask drops the file type bits that st_mode also carries.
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
    // Here the folder itself is missing, which must be reported apart from a file missing in an
    // existing folder.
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
    // A folder cannot be opened for appending, and that reads as access denied, not as a missing
    // path.
    EXPECT_EQ(Platform::GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(FileSystemTest, CreateDirectoryChainMakesEveryLevelAndFailsOverAFile)
{
    EXPECT_TRUE(Platform::CreateDirectoryChain(Root() / "a" / "b" / "c"));
    EXPECT_TRUE(fs::is_directory(Root() / "a" / "b" / "c"));
    // A chain that already exists counts as success; only a last level that is a file makes the
    // call fail.
    EXPECT_TRUE(Platform::CreateDirectoryChain(Root() / "a" / "b"));
    ASSERT_TRUE(Platform::WriteFileAtomic(Root() / "a" / "file", "x"));
    EXPECT_FALSE(Platform::CreateDirectoryChain(Root() / "a" / "file"));
}

TEST_F(FileSystemTest, AttributesTellAFolderFromAFileNamedLikeOne)
{
    // The path is fixed and well formed, so the mapping has a value to dereference.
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
    // The ".." components are refused as text, so the error is access denied and not one about a
    // missing file.
    EXPECT_EQ(Platform::GetFileAttributes("C:\\ProgramData\\..\\..\\"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(Platform::GetLastError(), ERROR_ACCESS_DENIED);
}

} // namespace
