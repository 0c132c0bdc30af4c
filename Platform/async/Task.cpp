#include "Platform/async/Task.h"

#include "Platform/async/ThreadPool.h"

namespace Platform {

void BackgroundAwaiter::await_suspend(std::coroutine_handle<> coroutine) const
{
    ThreadPool::Instance().Post([coroutine] { coroutine.resume(); });
}

} // namespace Platform
