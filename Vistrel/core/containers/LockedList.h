// A list with its own lock; iteration that calls out happens on a copy.
#pragma once

#include "Vistrel/core/containers/LockedContainer.h"

#include <algorithm>
#include <list>
#include <mutex>
#include <utility>

namespace Lumira {

template <class T>
class LockedList : public LockedContainer<std::list<T>> {
public:
    virtual ~LockedList() = default;

    void Add(T value)
    {
        std::lock_guard lock(this->mutex_);
        this->items_.push_back(std::move(value));
    }

    // Removes the first equal element; false when there is none.
    bool Remove(const T& value)
    {
        std::lock_guard lock(this->mutex_);
        auto found = std::find(this->items_.begin(), this->items_.end(), value);
        if (found == this->items_.end()) {
            return false;
        }
        this->items_.erase(found);
        return true;
    }

    bool Contains(const T& value) const
    {
        std::lock_guard lock(this->mutex_);
        return std::find(this->items_.begin(), this->items_.end(), value) != this->items_.end();
    }

    using LockedContainer<std::list<T>>::TakeAll;
};

} // namespace Lumira
