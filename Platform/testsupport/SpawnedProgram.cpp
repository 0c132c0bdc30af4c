/*
 * Starts child programs with posix_spawn and collects their output and exit codes. RunProgram and
 * the SpawnedProgram constructor share Spawn, each passing a callable that adds its own
 * redirections. RunProgram sends both streams to temporary files, waits in Reap and then reads the
 * files. SpawnedProgram leaves the child running with its output on a pipe for ReadOutput, until
 * Stop or the destructor signals and reaps it.
 */
#include "Platform/testsupport/SpawnedProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>

extern char** environ;

namespace Platform::Testing {

namespace {

// This process's environment with each override set or replaced.
std::vector<std::string> ChildEnvironment(const EnvironmentOverrides& overrides)
{
    std::vector<std::string> env;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        bool replaced = false;
        for (const auto& [name, value] : overrides) {
            // The '=' must follow the name directly, so an override of PATH leaves PATHEXT=x in
            // place.
            replaced = replaced || (text.size() > name.size() && text.substr(0, name.size()) == name &&
                                    text[name.size()] == '=');
        }
        if (!replaced) {
            env.emplace_back(text);
        }
    }
    for (const auto& [name, value] : overrides) {
        env.push_back(name + "=" + value);
    }
    return env;
}

// The pointers lead into `texts`, which must stay alive and unchanged until the spawn is done. The
// closing null marks the end of the array for posix_spawn.
std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (auto& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Starts `program` with the file actions `setUp` adds; -1 when it cannot start.
template <class SetUp>
pid_t Spawn(const std::filesystem::path& program, const std::vector<std::string>& arguments,
            const EnvironmentOverrides& environment, SetUp setUp)
{
    std::vector<std::string> args{program.string()};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<std::string> env = ChildEnvironment(environment);
    std::vector<char*> argv = Pointers(args);
    std::vector<char*> envp = Pointers(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    setUp(actions);
    pid_t pid = -1;
    // posix_spawn returns its error number and may leave pid unspecified on failure, so pid is set
    // back to -1.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int Reap(pid_t pid)
{
    int status = 0;
    pid_t reaped;
    do {
        // A signal handled by this process can interrupt the wait, which must then be repeated or
        // the child would stay unreaped. A child ended by a signal gives -1.
        reaped = ::waitpid(pid, &status, 0);
    } while (reaped < 0 && errno == EINTR);
    return reaped == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file for one output of a run, removed with it.
class OutputFile {
public:
    OutputFile()
    {
        // mkstemp writes the chosen name over the X's, so the pattern has to be a writable string.
        // On failure path_ stays empty, which RunProgram tests for.
        std::string pattern = (std::filesystem::temp_directory_path() / "norvik-output-XXXXXX").string();
        const int fd = ::mkstemp(pattern.data());
        if (fd >= 0) {
            ::close(fd);
            path_ = pattern;
        }
    }
    ~OutputFile()
    {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string Text() const
    {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::filesystem::path path_;
};

} // namespace

ProgramRun RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                      const EnvironmentOverrides& environment)
{
    OutputFile out;
    OutputFile err;
    ProgramRun run;
    if (out.Path().empty() || err.Path().empty()) {
        return run;
    }
    // Files, unlike pipes, let the child write any amount to both streams without blocking while
    // this process waits in Reap.
    const pid_t pid = Spawn(program, arguments, environment, [&](posix_spawn_file_actions_t& actions) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.Path().c_str(), O_WRONLY | O_TRUNC, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.Path().c_str(), O_WRONLY | O_TRUNC, 0);
    });
    if (pid < 0) {
        return run;
    }
    run.exitCode = Reap(pid);
    run.out = out.Text();
    run.err = err.Text();
    return run;
}

SpawnedProgram::SpawnedProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                               const EnvironmentOverrides& environment, const std::filesystem::path& errorLog)
{
    int out[2];
    // Close-on-exec drops both original pipe ends in the child, while the copy made by dup2 on
    // standard output survives the exec.
    if (::pipe2(out, O_CLOEXEC) != 0) {
        return;
    }
    pid_ = Spawn(program, arguments, environment, [&](posix_spawn_file_actions_t& actions) {
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        if (errorLog.empty()) {
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        } else {
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorLog.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0600);
        }
    });
    ::close(out[1]);
    // The write end is closed in this process so that reads can reach end of file once the child's
    // side is closed. After a failed start they reach it at once.
    output_ = out[0];
}

SpawnedProgram::~SpawnedProgram()
{
    Stop();
    if (output_ >= 0) {
        ::close(output_);
    }
}

std::string SpawnedProgram::ReadOutput(std::size_t count)
{
    std::string text;
    char c;
    while (output_ >= 0 && text.size() < count) {
        // Reading single bytes takes nothing beyond `count` from the pipe, so the next call
        // continues exactly there. The read blocks while the child is silent.
        const ssize_t n = ::read(output_, &c, 1);
        if (n == 1) {
            text += c;
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    return text;
}

int SpawnedProgram::Stop()
{
    // Clearing pid_ makes a second call, such as the destructor's, return the kept code instead of
    // signalling a process id that may have been reused. A child that ignores SIGTERM keeps Reap
    // waiting.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        exitCode_ = Reap(pid_);
        pid_ = -1;
    }
    return exitCode_ == kNotExited ? -1 : exitCode_;
}

} // namespace Platform::Testing
