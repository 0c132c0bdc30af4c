// Forked children of a test: one that runs a function to its end, one that runs
// beside the test, one held alive until the test lets it go (or kills it), and
// one that repeats its work until the test kills it.
#pragma once

#include <cerrno>
#include <functional>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Platform::Testing {

// A forked child running `body` while the test goes on; waited for on
// destruction at the latest.
class ForkedChild {
public:
    explicit ForkedChild(const std::function<int()>& body) : pid_(::fork())
    {
        if (pid_ == 0) {
            ::_exit(body()); // no test teardown in the child
        }
    }
    ~ForkedChild() { Wait(); }
    ForkedChild(const ForkedChild&) = delete;
    ForkedChild& operator=(const ForkedChild&) = delete;

    bool Started() const { return pid_ > 0 || exitCode_ != kRunning; }

    // The body's result; -1 when the child could not be started or did not exit normally.
    int Wait()
    {
        if (pid_ > 0) {
            int status = 0;
            pid_t reaped;
            do {
                reaped = ::waitpid(pid_, &status, 0);
            } while (reaped < 0 && errno == EINTR);
            exitCode_ = reaped == pid_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            pid_ = -1;
        }
        return exitCode_ == kRunning ? -1 : exitCode_;
    }

private:
    static constexpr int kRunning = -2;
    pid_t pid_;
    int exitCode_ = kRunning;
};

// Runs `body` in a forked child to its end; its result is the exit code
// (-1 when the child could not be started or did not exit normally).
inline int RunInChild(const std::function<int()>& body) { return ForkedChild(body).Wait(); }

// A child that runs `body` and then waits until Finish(); for holders that
// must stay alive while the parent looks. `atFinish`, when given, runs after
// Finish() and before the child exits, and Finish() waits for it.
class HeldChild {
public:
    explicit HeldChild(const std::function<int()>& body, const std::function<void()>& atFinish = {})
    {
        if (::pipe(ready_) != 0 || ::pipe(finish_) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            const char code = static_cast<char>(body());
            if (::write(ready_[1], &code, 1) != 1) {
                ::_exit(100);
            }
            char go;
            while (::read(finish_[0], &go, 1) < 0) {
            }
            if (atFinish) {
                atFinish();
            }
            ::_exit(0);
        }
    }
    ~HeldChild() { Finish(); }

    // The body's result, once it has run.
    int Ready()
    {
        char code = -1;
        return pid_ > 0 && ::read(ready_[0], &code, 1) == 1 ? code : -1;
    }

    pid_t Pid() const { return pid_; }

    // SIGKILL, and back once the child is dead but not yet reaped (as a parent
    // that has not waited for it yet leaves it); Finish reaps it.
    void Kill()
    {
        if (pid_ <= 0 || killed_) {
            return;
        }
        ::kill(pid_, SIGKILL);
        siginfo_t info{};
        while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
        }
        killed_ = true;
    }

    // Lets the child exit and waits for it.
    void Finish()
    {
        if (pid_ <= 0) {
            return;
        }
        const char go = 1;
        if (killed_ || ::write(finish_[1], &go, 1) == 1) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        pid_ = -1;
        for (int fd : {ready_[0], ready_[1], finish_[0], finish_[1]}) {
            ::close(fd);
        }
    }

private:
    pid_t pid_ = -1;
    bool killed_ = false;
    int ready_[2] = {-1, -1};
    int finish_[2] = {-1, -1};
};

// A forked child that does `round` again and again until the test kills it,
// telling the test after each round: for a kill at any moment of its work. A
// round that answers false ends the child.
class LoopingChild {
public:
    explicit LoopingChild(const std::function<bool()>& round)
    {
        if (::pipe(rounds_) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(rounds_[0]);
            const char done = 1;
            while (round()) {
                if (::write(rounds_[1], &done, 1) != 1) {
                    ::_exit(1);
                }
            }
            ::_exit(1);
        }
        ::close(rounds_[1]);
        rounds_[1] = -1;
    }
    ~LoopingChild() { Kill(); }
    LoopingChild(const LoopingChild&) = delete;
    LoopingChild& operator=(const LoopingChild&) = delete;

    // Back once the child has done `count` more rounds; false when it ended first.
    bool AwaitRounds(int count)
    {
        char done = 0;
        for (int i = 0; i < count; ++i) {
            ssize_t got;
            do {
                got = ::read(rounds_[0], &done, 1);
            } while (got < 0 && errno == EINTR);
            if (got != 1) {
                return false;
            }
        }
        return pid_ > 0;
    }

    // SIGKILL wherever it is, then reaped.
    void Kill()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            pid_ = -1;
        }
        if (rounds_[0] >= 0) {
            ::close(rounds_[0]);
            rounds_[0] = -1;
        }
    }

private:
    pid_t pid_ = -1;
    int rounds_[2] = {-1, -1};
};

} // namespace Platform::Testing
