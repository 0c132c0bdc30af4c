#include "Platform/async/Task.h"

#include "Platform/async/StayOnThisWorker.h"
#include "Platform/async/ThreadPool.h"

namespace Platform {

bool BackgroundAwaiter::await_ready() const noexcept
{
    return StayOnThisWorker::Applies();
}

void BackgroundAwaiter::await_suspend(std::coroutine_handle<> coroutine) const
{
    ThreadPool::Instance().Post([coroutine] { coroutine.resume(); });
}

} // namespace Platform
