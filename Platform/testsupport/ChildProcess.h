// Forked children of a test: one that runs a function to its end, one that runs
// beside the test, and one held alive until the test lets it go.
#pragma once

#include <cerrno>
#include <functional>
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

    // Lets the child exit and waits for it.
    void Finish()
    {
        if (pid_ <= 0) {
            return;
        }
        const char go = 1;
        if (::write(finish_[1], &go, 1) == 1) {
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
    int ready_[2] = {-1, -1};
    int finish_[2] = {-1, -1};
};

} // namespace Platform::Testing
