// The program as the installer runs it: a child process under its own state root.
#include "Platform/files/FileSystem.h"
#include "Platform/testsupport/SpawnedProgram.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Platform::Testing::ProgramRun;

// Runs the built executable as a child process for each check. Start passes the test's own Root()
// in NORVIK_PLATFORM_ROOT, so whatever a test writes below Root() beforehand is the state that the
// child finds.
class TarnelProgram : public Platform::Testing::PlatformTest {
protected:
    ProgramRun Start(const std::vector<std::string>& arguments = {})
    {
        return Platform::Testing::RunProgram(TARNEL_EXECUTABLE, arguments,
                                             {{"NORVIK_PLATFORM_ROOT", Root().string()}});
    }

    // Only a directory at this path turns the exit code to 1. With nothing there, or with a
    // regular file of the same name, the code stays 0.
    fs::path Marker() const { return Root() / "drive_c" / "ProgramData" / "NorvikVistrel.test"; }
};

TEST_F(TarnelProgram, AnswersWithTheExitCodeAloneAndIgnoresItsArguments)
{
    ProgramRun run = Start();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");

    ASSERT_TRUE(Platform::CreateDirectoryChain(Marker()));
    run = Start();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    // The marker directory still exists, so the answer must stay 1 although the arguments ask for
    // help and offer a "0".
    EXPECT_EQ(Start({"--help", "0"}).exitCode, 1);

    // The directory has to go before a file can take the same path; fs::remove deletes it because
    // it is empty.
    ASSERT_TRUE(fs::remove(Marker()));
    ASSERT_TRUE(Platform::WriteFileAtomic(Marker(), ""));
    run = Start();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
}

TEST_F(TarnelProgram, DamagedMachineFilesStayOffStandardError)
{
    // Three stores are broken in different ways: an unclosed object, an unclosed array and bare
    // words. No marker exists, so 0 is expected.
    ASSERT_TRUE(Platform::CreateDirectoryChain(Root() / "registry"));
    ASSERT_TRUE(Platform::WriteFileAtomic(Root() / "registry" / "HKLM.json", "{ not a hive"));
    ASSERT_TRUE(Platform::WriteFileAtomic(Root() / "wmi.json", "[1"));
    ASSERT_TRUE(Platform::WriteFileAtomic(Root() / "machine.json", "no machine"));
    const ProgramRun run = Start();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
}

} // namespace
