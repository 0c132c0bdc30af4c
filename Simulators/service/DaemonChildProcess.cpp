/*
 * Runs a daemon as a child process for the lifetime of the object. The constructor spawns it with
 * stdout on a pipe and blocks until it has read the ready line or the pipe ends. Stop sends
 * SIGTERM, waits for the exit and keeps the code; the destructor calls it too.
 */
#include "Simulators/service/DaemonChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace Simulators::Service {

DaemonChildProcess::DaemonChildProcess(const std::filesystem::path& binary, const std::filesystem::path& root,
                             const std::filesystem::path& errorLog)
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
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        // The inherited value is dropped so that the one added after the loop is the only
        // definition; the "=" in the prefix spares variables with a longer name.
        if (std::string_view(*e).rfind("NORVIK_PLATFORM_ROOT=", 0) != 0)
            env.emplace_back(*e);
    }
    env.push_back("NORVIK_PLATFORM_ROOT=" + root.string());
    std::vector<char*> envp;
    // The pointers go into env's strings, so env must not grow after this.
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = binary.string();
    char* argv[] = {path.data(), nullptr};
    const bool spawned = posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, envp.data()) == 0;
    if (!spawned)
        pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string line;
    char c;
    // "ready" and its newline make 6 characters. With the parent's write end closed, read returns
    // 0 if the child exits early, which ends the loop.
    while (spawned && line.size() < 6 && ::read(out[0], &c, 1) == 1)
        line += c;
    ::close(out[0]);
    ready_ = line == "ready\n";
}

DaemonChildProcess::~DaemonChildProcess()
{
    Stop();
}

int DaemonChildProcess::Stop()
{
    // kill with 0 or -1 would signal a process group or every permitted process; the test also
    // makes a second Stop return the saved code.
    if (pid_ <= 0)
        return exitCode_;
    ::kill(pid_, SIGTERM);
    int status = 0;
    const bool reaped = ::waitpid(pid_, &status, 0) == pid_;
    pid_ = -1;
    exitCode_ = reaped && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return exitCode_;
}

} // namespace Simulators::Service
