// A list with its own lock; iteration that calls out happens on a copy.
#pragma once

#include <algorithm>
#include <list>
#include <mutex>
#include <utility>

namespace Lumira {

template <class T>
class LockedList {
public:
    virtual ~LockedList() = default;

    void Add(T value)
    {
        std::lock_guard lock(mutex_);
        items_.push_back(std::move(value));
    }

    // Removes the first equal element; false when there is none.
    bool Remove(const T& value)
    {
        std::lock_guard lock(mutex_);
        auto found = std::find(items_.begin(), items_.end(), value);
        if (found == items_.end()) {
            return false;
        }
        items_.erase(found);
        return true;
    }

    bool Contains(const T& value) const
    {
        std::lock_guard lock(mutex_);
        return std::find(items_.begin(), items_.end(), value) != items_.end();
    }

    std::list<T> Copy() const
    {
        std::lock_guard lock(mutex_);
        return items_;
    }

    // Swaps the whole list out, leaving it empty.
    std::list<T> TakeAll()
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

    // Runs `action` on the list with the lock held; it must not call out.
    template <class F>
    decltype(auto) Locked(F&& action)
    {
        std::lock_guard lock(mutex_);
        return std::forward<F>(action)(items_);
    }

private:
    mutable std::mutex mutex_;
    std::list<T> items_;
};

} // namespace Lumira
