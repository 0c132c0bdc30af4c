#include "Platform/async/Task.h"

#include "Platform/async/StayOnThisWorker.h"
#include "Platform/async/ThreadPool.h"
#include "Platform/core/DebugOutput.h"
#include "Platform/core/FailureText.h"

#include <cstdlib>

namespace Platform {

namespace Detail {

void ReportUnreadFailure(const std::exception_ptr& error) noexcept
{
    try {
        OutputDebugText(FailureText("A task that nobody read", error));
    } catch (...) {
        // Out of memory while logging: the abort below still says it in a sanitizer build.
    }
#ifdef NORVIK_SANITIZE
    std::abort();
#endif
}

} // namespace Detail

bool BackgroundAwaiter::await_ready() const noexcept
{
    return StayOnThisWorker::Applies();
}

void BackgroundAwaiter::await_suspend(std::coroutine_handle<> coroutine) const
{
    ThreadPool::Instance().Post([coroutine] { coroutine.resume(); });
}

} // namespace Platform
