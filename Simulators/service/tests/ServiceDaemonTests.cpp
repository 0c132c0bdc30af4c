#include "Platform/core/Text.h"
#include "Platform/rpc/Orvanel.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Simulators/service/ServiceDaemon.h"
#include "Simulators/service/ServiceEndpoints.h"
#include "Simulators/service/SimulatedService.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

extern char** environ;

namespace Simulators::Service {
namespace {

using namespace Platform::Orvanel;

struct Answer {
    std::int32_t status = -1;
    std::string reply;
};

// Open, one command, close: through whatever transport is configured (here the socket).
Answer RunOverOrvanel(const std::u16string& endpoint, const std::u16string& module, std::uint32_t command,
                      const std::u16string& request, std::string* serverInfo = nullptr)
{
    Answer answer;
    RpcHandle binding = nullptr, context = nullptr;
    char16_t info[kServerInfoMaxSize + 1];
    answer.status = OpenRpcConnection(endpoint, u"Family_daemon", kServerInfoMaxSize, info, &binding, &context);
    if (answer.status != 0)
        return answer;
    if (serverInfo)
        *serverInfo = Platform::Utf16ToUtf8(info);
    RpcHandle block = nullptr;
    answer.status = RpcExecuteCommand(context, module, command, request, {}, &block);
    if (block) {
        answer.reply = Platform::Utf16ToUtf8(static_cast<const char16_t*>(block));
        RpcUserFreeMem(block);
    }
    CloseRpcConnection(&binding, &context);
    return answer;
}

class ServiceDaemonTest : public Platform::Testing::PlatformTest {};

TEST_F(ServiceDaemonTest, DaemonOnAThreadServesEveryEndpointOverTheSocket)
{
    SimulatedService service;
    ServiceDaemon daemon(service.SharedCore());
    ASSERT_TRUE(daemon.Start());
    for (auto endpoint : kAllEndpoints)
        EXPECT_TRUE(std::filesystem::exists(Root() / "rpc" / std::string(endpoint))) << endpoint;

    std::string serverInfo;
    auto answer = RunOverOrvanel(u"NorvikSysInfoRpcEndpoint", u"SMBiosService", 3, u"{\"type\":2,\"index\":4}",
                                 &serverInfo);
    EXPECT_EQ(answer.status, 0);
    EXPECT_EQ(answer.reply, R"({"result":{"instance":2,"1":"Norvik"}})");
    EXPECT_EQ(serverInfo, R"({"Version":"2.1.0.5"})");

    auto empty = RunOverOrvanel(u"NorvikQuorvexRpcEndpoint", u"WMIService", 2, u"{}");
    EXPECT_EQ(empty.status, kServiceHostInvalidModuleName);

    service.Knobs().SetOpenStatus(std::string(kSysInfoEndpoint), 5);
    EXPECT_EQ(RunOverOrvanel(u"NorvikSysInfoRpcEndpoint", u"SMBiosService", 1, u"dummy").status, 5);
    EXPECT_EQ(LiveReplyBlocks(), 0u);

    daemon.Stop();
    EXPECT_FALSE(std::filesystem::exists(Root() / "rpc" / std::string(kSysInfoEndpoint)));
}

TEST_F(ServiceDaemonTest, DaemonBinaryServesAndStopsCleanlyOnSigterm)
{
    int out[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    const auto logPath = Root() / "daemon.log";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        if (std::string_view(*e).rfind("NORVIK_PLATFORM_ROOT=", 0) != 0)
            env.emplace_back(*e);
    }
    env.push_back("NORVIK_PLATFORM_ROOT=" + Root().string());
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    char path[] = NORVIK_SERVICE_SIM_PATH;
    char* argv[] = {path, nullptr};
    pid_t child = -1;
    ASSERT_EQ(posix_spawn(&child, path, &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);

    std::string ready;
    char c;
    while (ready.size() < 6 && ::read(out[0], &c, 1) == 1)
        ready += c;
    ::close(out[0]);
    ASSERT_EQ(ready, "ready\n");

    auto answer = RunOverOrvanel(u"NorvikSysInfoRpcEndpoint", u"WMIService", 64,
                                 u"{\"name\":\"Fast Charge\",\"value\":\"Enable\",\"password\":\"pa55word\"}");
    EXPECT_EQ(answer.status, 0);
    EXPECT_EQ(answer.reply, R"({"result":0})");

    ASSERT_EQ(::kill(child, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(std::filesystem::exists(Root() / "rpc" / std::string(kSysInfoEndpoint)));

    std::ifstream log(logPath);
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("execute NorvikSysInfoRpcEndpoint WMIService 64"), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find("pa55word"), std::string::npos);
}

} // namespace
} // namespace Simulators::Service
