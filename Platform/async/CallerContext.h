// The thread a coroutine started on, to come back to after work elsewhere:
// state that the caller's thread reads (view-model rows, bound properties) is
// then written only there. Made on a dispatcher's UI thread it resumes through
// that dispatcher; made anywhere else it continues where it is.
#pragma once

#include "Platform/async/Dispatcher.h"

#include <coroutine>
#include <memory>

namespace Platform {

class CallerContext {
public:
    CallerContext() : dispatcher_(Dispatcher::Current()) {}

    struct Awaiter {
        std::shared_ptr<Dispatcher> dispatcher;
        std::shared_ptr<bool> lost = std::make_shared<bool>(false);

        bool await_ready() const noexcept { return !dispatcher || dispatcher->HasThreadAccess(); }
        bool await_suspend(std::coroutine_handle<> coroutine);
        // Throws when the caller's thread stopped before the coroutine got back.
        void await_resume() const;
    };

    // `co_await caller.Resume();` continues on the caller's thread.
    Awaiter Resume() const { return Awaiter{dispatcher_}; }

private:
    std::shared_ptr<Dispatcher> dispatcher_;
};

} // namespace Platform
