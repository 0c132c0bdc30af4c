// The keys and commands of a view model or the presenter as a table from the
// exact name to what serves it. Names compare whole and case-sensitively, as
// the pages' keys do; the first entry of a name wins.
#pragma once

#include <cstddef>
#include <string_view>

namespace Lumira {

template <class Handler>
struct KeyEntry {
    std::string_view name;
    Handler handler;
};

// What serves `name`; null when the table has no entry of it.
template <class Handler, std::size_t N>
const Handler* FindKey(const KeyEntry<Handler> (&table)[N], std::string_view name)
{
    for (const KeyEntry<Handler>& entry : table) {
        if (entry.name == name) {
            return &entry.handler;
        }
    }
    return nullptr;
}

} // namespace Lumira
