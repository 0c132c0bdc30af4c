// What LockedList, LockedSet and LockedMap share: a container behind its own
// lock, handed out whole as a copy for iteration that calls out.
#pragma once

#include <cstddef>
#include <mutex>
#include <utility>

namespace Lumira {

template <class Container>
class LockedContainer {
public:
    Container Copy() const
    {
        std::lock_guard lock(mutex_);
        return items_;
    }

    void Clear()
    {
        std::lock_guard lock(mutex_);
        items_.clear();
    }

    std::size_t Size() const
    {
        std::lock_guard lock(mutex_);
        return items_.size();
    }

    // Runs `action` on the container with the lock held; it must not call out of
    // the container's owner (listeners, plug-ins, jobs).
    template <class F>
    decltype(auto) Locked(F&& action)
    {
        std::lock_guard lock(mutex_);
        return std::forward<F>(action)(items_);
    }

protected:
    LockedContainer() = default;
    ~LockedContainer() = default;
    LockedContainer(const LockedContainer&) = delete;
    LockedContainer& operator=(const LockedContainer&) = delete;

    // Swaps the whole container out, leaving it empty.
    Container TakeAll()
    {
        std::lock_guard lock(mutex_);
        return std::exchange(items_, {});
    }

    mutable std::mutex mutex_;
    Container items_;
};

} // namespace Lumira
