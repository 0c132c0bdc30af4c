// Runs a function in a forked child of the test; its result is the exit code.
#pragma once

#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace Platform::Testing {

// -1 when the child could not be started or did not exit normally.
inline int RunInChild(const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    if (pid < 0) {
        return -1;
    }
    if (pid == 0) {
        ::_exit(body()); // no test teardown in the child
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// A child that runs `body` and then waits until Finish(); for holders that
// must stay alive while the parent looks.
class HeldChild {
public:
    explicit HeldChild(const std::function<int()>& body)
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
