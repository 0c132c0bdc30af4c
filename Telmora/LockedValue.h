// One property of a value object. Any thread may read and write it at once.
#pragma once

#include <mutex>
#include <utility>

namespace Telmora {

template <class T>
class LockedValue {
public:
    LockedValue() = default;
    explicit LockedValue(T initial) : value_(std::move(initial)) {}

    T Get() const
    {
        std::lock_guard lock(mutex_);
        return value_;
    }

    void Set(T value)
    {
        {
            std::lock_guard lock(mutex_);
            std::swap(value_, value);
        }
        // The old value (an object reference, perhaps) goes outside the lock.
    }

private:
    mutable std::mutex mutex_;
    T value_{};
};

} // namespace Telmora
