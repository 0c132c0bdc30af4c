// How every KREL command runs its request: on a worker of the task pool, with
// the calling thread blocked until it has ended. The request's failure is
// rethrown to the caller.
#pragma once

#include "Platform/async/SpinWait.h"
#include "Platform/async/StayOnThisWorker.h"
#include "Platform/async/Task.h"

#include <type_traits>
#include <utility>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper::Detail {

template <class>
struct TaskResult;
template <class T>
struct TaskResult<::Platform::Task<T>> {
    using type = T;
};

template <class T, class Start>
::Platform::Task<T> OnWorker(Start start)
{
    co_await ::Platform::resume_background();
    ::Platform::Task<T> request = [&] {
        // This worker serves only the request: its own hops stay here.
        ::Platform::StayOnThisWorker stay;
        return start();
    }();
    co_return co_await request;
}

// The caller's wait: a command's answer usually comes within tens of
// microseconds, sooner than the caller could sleep and be woken again.
::Platform::AdaptiveSpin& CommandWaitSpin() noexcept;

// `start` begins the asynchronous client call and returns its task.
template <class Start>
auto RunOnWorkerAndWait(Start start)
{
    using T = typename TaskResult<std::invoke_result_t<Start&>>::type;
    ::Platform::Task<T> request = OnWorker<T>(std::move(start));
    CommandWaitSpin().Until([&] { return request.is_ready(); });
    return request.get();
}

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper::Detail
