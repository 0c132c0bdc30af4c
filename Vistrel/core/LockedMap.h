// An ordered map with its own lock. Readers that iterate take a copy; callers
// that change a value read it, change the copy and store it back.
#pragma once

#include <map>
#include <mutex>
#include <utility>

namespace Lumira {

template <class K, class V>
class LockedMap {
public:
    // Copies the value out when the key is present; `out` is untouched otherwise.
    bool Get(const K& key, V& out) const
    {
        std::lock_guard lock(mutex_);
        auto found = items_.find(key);
        if (found == items_.end()) {
            return false;
        }
        out = found->second;
        return true;
    }

    // Inserts or replaces; true when the key was new.
    bool Set(const K& key, V value)
    {
        std::lock_guard lock(mutex_);
        auto [position, inserted] = items_.try_emplace(key, std::move(value));
        if (!inserted) {
            position->second = std::move(value);
        }
        return inserted;
    }

    // Leaves only the map's pairs in `out`.
    void CopyTo(std::map<K, V>& out) const
    {
        std::lock_guard lock(mutex_);
        out = items_;
    }

    std::map<K, V> Copy() const
    {
        std::lock_guard lock(mutex_);
        return items_;
    }

    bool Contains(const K& key) const
    {
        std::lock_guard lock(mutex_);
        return items_.count(key) != 0;
    }

    bool Erase(const K& key)
    {
        std::lock_guard lock(mutex_);
        return items_.erase(key) != 0;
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

    // Runs `action` on the map with the lock held; it must not call out of the
    // map's owner (listeners, plug-ins, jobs).
    template <class F>
    decltype(auto) Locked(F&& action)
    {
        std::lock_guard lock(mutex_);
        return std::forward<F>(action)(items_);
    }

private:
    mutable std::mutex mutex_;
    std::map<K, V> items_;
};

} // namespace Lumira
