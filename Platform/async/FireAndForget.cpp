#include "Platform/async/FireAndForget.h"

#include "Platform/core/FailureText.h"

#include <coroutine>
#include <exception>
#include <string>

namespace Platform {

namespace {

// A coroutine nobody waits for: it frees itself when it ends.
struct Detached {
    struct promise_type {
        Detached get_return_object() const noexcept { return {}; }
        std::suspend_never initial_suspend() const noexcept { return {}; }
        std::suspend_never final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        // The body catches everything; a failure to log is dropped here.
        void unhandled_exception() const noexcept {}
    };
};

// Takes its own copy of the text: the caller's view may be gone by the time
// the task ends.
Detached Observe(Task<void> task, std::string what)
{
    try {
        co_await task;
    } catch (...) {
        LogCaughtException(what);
    }
}

} // namespace

void FireAndForget(Task<void>&& task, std::string_view what)
{
    Observe(std::move(task), std::string(what));
}

} // namespace Platform
