// An ordered map with its own lock. Readers that iterate take a copy; callers
// that change a value read it, change the copy and store it back.
#pragma once

#include "Vistrel/core/containers/LockedContainer.h"

#include <map>
#include <mutex>
#include <utility>

namespace Lumira {

template <class K, class V>
class LockedMap : public LockedContainer<std::map<K, V>> {
public:
    // Copies the value out when the key is present; `out` is untouched otherwise.
    bool Get(const K& key, V& out) const
    {
        std::lock_guard lock(this->mutex_);
        auto found = this->items_.find(key);
        if (found == this->items_.end()) {
            return false;
        }
        out = found->second;
        return true;
    }

    // Inserts or replaces; true when the key was new.
    bool Set(const K& key, V value)
    {
        std::lock_guard lock(this->mutex_);
        auto [position, inserted] = this->items_.try_emplace(key, std::move(value));
        if (!inserted) {
            position->second = std::move(value);
        }
        return inserted;
    }

    // Leaves only the map's pairs in `out`.
    void CopyTo(std::map<K, V>& out) const
    {
        std::lock_guard lock(this->mutex_);
        out = this->items_;
    }

    bool Contains(const K& key) const
    {
        std::lock_guard lock(this->mutex_);
        return this->items_.count(key) != 0;
    }

    bool Erase(const K& key)
    {
        std::lock_guard lock(this->mutex_);
        return this->items_.erase(key) != 0;
    }
};

} // namespace Lumira
