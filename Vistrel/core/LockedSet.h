// An ordered set with its own lock; iteration that calls out happens on a copy.
#pragma once

#include <mutex>
#include <set>
#include <utility>

namespace Lumira {

template <class T>
class LockedSet {
public:
    virtual ~LockedSet() = default;

    // True when the value was not there yet.
    bool Insert(T value)
    {
        std::lock_guard lock(mutex_);
        return items_.insert(std::move(value)).second;
    }

    bool Erase(const T& value)
    {
        std::lock_guard lock(mutex_);
        return items_.erase(value) != 0;
    }

    bool Contains(const T& value) const
    {
        std::lock_guard lock(mutex_);
        return items_.count(value) != 0;
    }

    std::set<T> Copy() const
    {
        std::lock_guard lock(mutex_);
        return items_;
    }

    std::set<T> TakeAll()
    {
        std::lock_guard lock(mutex_);
        return std::exchange(items_, {});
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

    template <class F>
    decltype(auto) Locked(F&& action)
    {
        std::lock_guard lock(mutex_);
        return std::forward<F>(action)(items_);
    }

private:
    mutable std::mutex mutex_;
    std::set<T> items_;
};

} // namespace Lumira
