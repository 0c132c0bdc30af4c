/*
 * Counts finished operations under a mutex, so a waiter that passes in its last seen count also
 * notices completions that came between two waits.
 */
#include "Vistrel/core/threads/DoneSignal.h"

namespace Lumira {

void DoneSignal::Set()
{
    {
        std::lock_guard lock(mutex_);
        // Raised under the mutex so that no waiter misses it between its test and its sleep.
        ++completions_;
    }
    changed_.notify_all();
}

std::uint64_t DoneSignal::Completions() const
{
    std::lock_guard lock(mutex_);
    return completions_;
}

bool DoneSignal::WaitForCompletion(std::uint64_t& seen, Platform::Milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    const std::uint64_t since = seen;
    bool woke = Platform::GetClock().WaitFor(lock, changed_, timeout,
                                             [&] { return completions_ != since; });
    seen = completions_;
    return woke;
}

} // namespace Lumira
