// Identities with a value each, kept in `AppID::Compare`'s order. That order
// folds `Equals` in and is not transitive, so a sorted tree or a binary search
// on it is undefined (entries lost or doubled); here every insertion and
// lookup scans the whole vector. Two identities are the same entry when either
// compares equal to the other, so alternatives count from both sides.
#pragma once

#include "Vistrel/appsync/AppID.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace Lumira {

inline bool SameApplication(const AppID& a, const AppID& b)
{
    return a.Compare(b) == 0 || b.Compare(a) == 0;
}

template <class Value>
class AppIdMap {
public:
    using Item = std::pair<AppID, Value>;

    Value* Find(const AppID& app)
    {
        const std::size_t at = IndexOf(app);
        return at == items_.size() ? nullptr : &items_[at].second;
    }
    const Value* Find(const AppID& app) const { return const_cast<AppIdMap*>(this)->Find(app); }
    bool Contains(const AppID& app) const { return IndexOf(app) != items_.size(); }

    // Adds the entry before the first one that orders after it; when one is
    // already the same application nothing changes. The entry and whether it is new.
    std::pair<Value*, bool> Insert(AppID app, Value value)
    {
        if (const std::size_t at = IndexOf(app); at != items_.size()) {
            return {&items_[at].second, false};
        }
        std::size_t at = 0;
        while (at < items_.size() && app.Compare(items_[at].first) >= 0) {
            ++at;
        }
        auto placed = items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), Item{std::move(app), std::move(value)});
        return {&placed->second, true};
    }

    bool Erase(const AppID& app)
    {
        const std::size_t at = IndexOf(app);
        if (at == items_.size()) {
            return false;
        }
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(at));
        return true;
    }

    // By position in the order, for callers that scan Items() themselves.
    Value& ValueAt(std::size_t at) { return items_.at(at).second; }
    void EraseAt(std::size_t at) { items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(at)); }

    void Clear() { items_.clear(); }
    std::size_t Size() const { return items_.size(); }
    bool Empty() const { return items_.empty(); }
    const std::vector<Item>& Items() const { return items_; }
    std::vector<AppID> Keys() const
    {
        std::vector<AppID> keys;
        keys.reserve(items_.size());
        for (const Item& item : items_) {
            keys.push_back(item.first);
        }
        return keys;
    }

private:
    std::size_t IndexOf(const AppID& app) const
    {
        std::size_t at = 0;
        while (at < items_.size() && !SameApplication(app, items_[at].first)) {
            ++at;
        }
        return at;
    }

    std::vector<Item> items_;
};

// A set of identities: the map without values.
struct AppIdPresence {};
using AppIdSet = AppIdMap<AppIdPresence>;

} // namespace Lumira
