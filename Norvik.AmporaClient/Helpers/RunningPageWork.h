// Counts a page's background work (the splash's validation, a page's
// readings) from its start to its last step, pages let go among them. A test
// waits till none runs before the process's state goes: work still running
// then would reach the next test's window and make its dispatcher anew on
// the worker's thread.
#pragma once

#include <atomic>

namespace Norvik::AmporaClient::Helpers {

class RunningPageWork {
public:
    RunningPageWork() { ++count_; }
    ~RunningPageWork() { --count_; }
    RunningPageWork(const RunningPageWork&) = delete;
    RunningPageWork& operator=(const RunningPageWork&) = delete;

    static int CountForTest() { return count_.load(); }

private:
    static inline std::atomic<int> count_{0};
};

} // namespace Norvik::AmporaClient::Helpers
