// The program as the installer runs it: a child process under its own state root.
#include "Platform/files/FileSystem.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

class TarnelProgram : public Platform::Testing::PlatformTest {
protected:
    ProgramRun Start(const std::vector<std::string>& arguments = {})
    {
        const fs::path outFile = Root() / "stdout.txt";
        const fs::path errFile = Root() / "stderr.txt";
        std::vector<std::string> env;
        for (char** v = environ; *v; ++v) {
            if (std::string_view(*v).substr(0, 21) != "NORVIK_PLATFORM_ROOT=") {
                env.emplace_back(*v);
            }
        }
        env.push_back("NORVIK_PLATFORM_ROOT=" + Root().string());
        std::vector<char*> envp;
        for (auto& v : env) {
            envp.push_back(v.data());
        }
        envp.push_back(nullptr);
        std::string program = TARNEL_EXECUTABLE;
        std::vector<std::string> args = {program};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ProgramRun run;
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << program;
            return run;
        }
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
            run.exitCode = WEXITSTATUS(status);
        }
        run.out = Platform::ReadWholeFile(outFile).value_or("?");
        run.err = Platform::ReadWholeFile(errFile).value_or("?");
        fs::remove(outFile);
        fs::remove(errFile);
        return run;
    }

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
    EXPECT_EQ(Start({"--help", "0"}).exitCode, 1);

    ASSERT_TRUE(fs::remove(Marker()));
    ASSERT_TRUE(Platform::WriteFileAtomic(Marker(), ""));
    run = Start();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
}

TEST_F(TarnelProgram, DamagedMachineFilesStayOffStandardError)
{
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
