// Runs the daemon binary under a test's state root and calls it over Orvanel.
#pragma once

#include "Platform/core/Text.h"
#include "Platform/rpc/Orvanel.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace Simulators::Service::Testing {

struct Answer {
    std::int32_t status = -1;
    std::string reply;
};

// Open, one command, close: through whatever transport is configured (here the socket).
inline Answer RunOverOrvanel(const std::u16string& endpoint, const std::u16string& module, std::uint32_t command,
                             const std::u16string& request, std::string* serverInfo = nullptr)
{
    using namespace Platform::Orvanel;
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

// The daemon binary under `root`, ready once it has said so; stopped with SIGTERM.
// Its standard error goes to `errorLog`, or nowhere when that is empty.
class DaemonProcess {
public:
    explicit DaemonProcess(const std::filesystem::path& root, const std::filesystem::path& errorLog = {})
    {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        if (errorLog.empty())
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        else
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorLog.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0600);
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
        if (!spawned)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        std::string line;
        char c;
        while (spawned && line.size() < 6 && ::read(out[0], &c, 1) == 1)
            line += c;
        ::close(out[0]);
        ready_ = line == "ready\n";
    }

    DaemonProcess(const DaemonProcess&) = delete;
    DaemonProcess& operator=(const DaemonProcess&) = delete;

    ~DaemonProcess() { Stop(); }

    bool Ready() const { return ready_; }

    // The exit status, -1 when it did not exit normally.
    int Stop()
    {
        if (pid_ <= 0)
            return exitCode_;
        ::kill(pid_, SIGTERM);
        int status = 0;
        const bool reaped = ::waitpid(pid_, &status, 0) == pid_;
        pid_ = -1;
        exitCode_ = reaped && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return exitCode_;
    }

private:
    pid_t pid_ = -1;
    bool ready_ = false;
    int exitCode_ = -1;
};

} // namespace Simulators::Service::Testing
