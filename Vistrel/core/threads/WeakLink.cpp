/*
 * Keeps one entry per hold under a mutex, so a cut can refuse new holds and then sleep until no
 * entries but the cutting thread's own are left.
 */
#include "Vistrel/core/threads/WeakLink.h"

#include <algorithm>

namespace Lumira::Detail {

bool WeakLinkFlag::Enter()
{
    std::lock_guard lock(mutex_);
    if (cut_) {
        return false;
    }
    holders_.push_back(std::this_thread::get_id());
    return true;
}

void WeakLinkFlag::Leave()
{
    std::lock_guard lock(mutex_);
    const auto self = std::find(holders_.rbegin(), holders_.rend(), std::this_thread::get_id());
    if (self != holders_.rend()) {
        holders_.erase(std::next(self).base());
    }
    // Only a cut waits on this signal, so a leave before one has nobody to wake.
    if (cut_) {
        left_.notify_all();
    }
}

void WeakLinkFlag::Cut()
{
    const auto self = std::this_thread::get_id();
    std::unique_lock lock(mutex_);
    cut_ = true;
    left_.wait(lock, [&] {
        return std::all_of(holders_.begin(), holders_.end(), [&](std::thread::id holder) { return holder == self; });
    });
}

bool WeakLinkFlag::IsCut() const
{
    std::lock_guard lock(mutex_);
    return cut_;
}

} // namespace Lumira::Detail
