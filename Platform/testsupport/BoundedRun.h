// For tests that guard against a wait for ever: runs the work on a thread of
// its own and waits for it a long but bounded time. Work that is still stuck
// then fails the test with its message and ends the program on the spot: the
// stuck thread still uses the test's frames and locks, so neither the test nor
// its teardown could go on (a std::async future would wait for it again).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <future>
#include <memory>
#include <source_location>
#include <string_view>
#include <thread>
#include <type_traits>

namespace Platform::Testing {

inline constexpr std::chrono::seconds StuckLimit{30};

// The work's result; `stuck` says what a work that never returns waits for.
template <class Work>
std::invoke_result_t<Work&> ReturnsInTime(std::string_view stuck, Work&& work,
                                          std::source_location where = std::source_location::current())
{
    using Result = std::invoke_result_t<Work&>;
    auto done = std::make_shared<std::promise<Result>>();
    std::future<Result> finished = done->get_future();
    std::thread([done, &work] {
        try {
            if constexpr (std::is_void_v<Result>) {
                work();
                done->set_value();
            } else {
                done->set_value(work());
            }
        } catch (...) {
            done->set_exception(std::current_exception());
        }
    }).detach();
    if (finished.wait_for(StuckLimit) != std::future_status::ready) {
        ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << stuck;
        std::fprintf(stderr, "Stuck for %lld s; ending the test program.\n",
                     static_cast<long long>(StuckLimit.count()));
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }
    return finished.get();
}

} // namespace Platform::Testing
