#include "Platform/core/Text.h"
#include "Platform/rpc/Orvanel.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <future>
#include <string>
#include <vector>

extern char** environ;

namespace Simulators::Service {
namespace {

using namespace Platform::Orvanel;

// The daemon binary under the test's state root, stopped with SIGTERM.
class Daemon {
public:
    explicit Daemon(const std::filesystem::path& root)
    {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            if (std::string_view(*e).rfind("NORVIK_PLATFORM_ROOT=", 0) != 0)
                env.emplace_back(*e);
        }
        env.push_back("NORVIK_PLATFORM_ROOT=" + root.string());
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        char path[] = NORVIK_SERVICE_SIM_PATH;
        char* argv[] = {path, nullptr};
        const bool spawned = posix_spawn(&pid_, path, &actions, nullptr, argv, envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        std::string line;
        char c;
        while (spawned && line.size() < 6 && ::read(out[0], &c, 1) == 1)
            line += c;
        ::close(out[0]);
        ready_ = line == "ready\n";
    }

    ~Daemon() { Stop(); }

    bool Ready() const { return ready_; }

    // The exit status, -1 when it did not exit normally.
    int Stop()
    {
        if (pid_ <= 0)
            return exitCode_;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return exitCode_;
    }

private:
    pid_t pid_ = -1;
    bool ready_ = false;
    int exitCode_ = -1;
};

struct Answer {
    std::int32_t status = -1;
    std::string reply;
};

Answer Send(const std::u16string& module, std::uint32_t command, const std::u16string& request)
{
    Answer answer;
    RpcHandle binding = nullptr, context = nullptr;
    char16_t info[kServerInfoMaxSize + 1];
    answer.status = OpenRpcConnection(u"NorvikSysInfoRpcEndpoint", u"Family_daemon", kServerInfoMaxSize, info,
                                      &binding, &context);
    if (answer.status != 0)
        return answer;
    RpcHandle block = nullptr;
    answer.status = RpcExecuteCommand(context, module, command, request, {}, &block);
    if (block) {
        answer.reply = Platform::Utf16ToUtf8(static_cast<const char16_t*>(block));
        RpcUserFreeMem(block);
    }
    CloseRpcConnection(&binding, &context);
    return answer;
}

class FirmwareDaemonTest : public Platform::Testing::PlatformTest {};

TEST_F(FirmwareDaemonTest, SettingsSurviveARestart)
{
    {
        Daemon daemon(Root());
        ASSERT_TRUE(daemon.Ready());
        EXPECT_EQ(Send(u"WMIService", 2,
                      u"{\"command\":2,\"commandType\":56,\"inputDataSize\":4,\"inputData\":\"PAAAAA==\","
                      u"\"returnDataSize\":0}")
                      .reply,
                  R"({"result":{"returnCode":0,"returnData":""}})");
        EXPECT_EQ(Send(u"WMIService", 64, u"{\"name\":\"Fast Charge\",\"value\":\"Enable\",\"password\":\"\"}").reply,
                  R"({"result":0})");
        EXPECT_EQ(daemon.Stop(), 0);
    }
    EXPECT_TRUE(std::filesystem::exists(Root() / "service" / "firmware.json"));
    Daemon restarted(Root());
    ASSERT_TRUE(restarted.Ready());
    EXPECT_EQ(Send(u"WMIService", 2,
                  u"{\"command\":1,\"commandType\":56,\"inputDataSize\":0,\"inputData\":null,\"returnDataSize\":4}")
                  .reply,
              R"({"result":{"returnCode":0,"returnData":"PAAAAA=="}})");
    EXPECT_EQ(Send(u"WMIService", 16,
                  u"{\"property\":\"CurrentValue\",\"wmiClass\":\"NorvikBIOS_BIOSEnumeration\","
                  u"\"filter\":\"Name=\\\"Fast Charge\\\"\",\"wmiNamespace\":\"ROOT\\\\Norvik\\\\Kelmivo\"}")
                  .reply,
              R"({"result":"Enable"})");
}

TEST_F(FirmwareDaemonTest, PendingListeningEndsWhenTheDaemonStops)
{
    Daemon daemon(Root());
    ASSERT_TRUE(daemon.Ready());
    auto listening = std::async(std::launch::async, [] { return Send(u"WMIService", 4, u"{\"filterEvent\":20}"); });
    // A stop for another id answers 3 once the start pends (2 before).
    bool pending = false;
    for (int attempt = 0; attempt < 10000 && !pending; ++attempt)
        pending = Send(u"WMIService", 8, u"{\"filterEvent\":99}").reply == R"({"result":3})";
    ASSERT_TRUE(pending);
    // The daemon ends the pending start before it stops serving.
    EXPECT_EQ(daemon.Stop(), 0);
    const Answer answer = listening.get();
    EXPECT_EQ(answer.status, 0);
    EXPECT_EQ(answer.reply, R"({"result":0})");
}

} // namespace
} // namespace Simulators::Service
