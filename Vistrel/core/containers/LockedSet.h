// An ordered set with its own lock; iteration that calls out happens on a copy.
#pragma once

#include "Vistrel/core/containers/LockedContainer.h"

#include <mutex>
#include <set>
#include <utility>

namespace Lumira {

template <class T>
class LockedSet : public LockedContainer<std::set<T>> {
public:
    virtual ~LockedSet() = default;

    // True when the value was not there yet.
    bool Insert(T value)
    {
        std::lock_guard lock(this->mutex_);
        return this->items_.insert(std::move(value)).second;
    }

    bool Erase(const T& value)
    {
        std::lock_guard lock(this->mutex_);
        return this->items_.erase(value) != 0;
    }

    bool Contains(const T& value) const
    {
        std::lock_guard lock(this->mutex_);
        return this->items_.count(value) != 0;
    }

    using LockedContainer<std::set<T>>::TakeAll;
};

} // namespace Lumira
