/*
 * Holds text against the platform lists by plain containment, in opposite directions: a board
 * product must lie inside an entry, while a device id must have an entry inside it.
 */
#include "Tarnel/lists/PlatformLists.h"

#include "Platform/core/Text.h"

namespace Tarnel {

bool Contains(std::u16string_view text, std::u16string_view part) { return Platform::ContainsOrdinal(text, part); }

bool ListHoldsBoardProduct(PlatformList list, std::u16string_view boardProduct)
{
    if (boardProduct.empty()) {
        return false;
    }
    for (std::u16string_view entry : list) {
        if (Contains(entry, boardProduct)) {
            return true;
        }
    }
    return false;
}

bool IdHoldsListEntry(std::u16string_view deviceId, PlatformList list)
{
    for (std::u16string_view entry : list) {
        if (Contains(deviceId, entry)) {
            return true;
        }
    }
    return false;
}

bool FeatureByteHoldsToken(std::u16string_view value)
{
    // "AnS12" becomes "AnS" and holds a token; "nS" alone becomes empty and holds none.
    if (value.size() >= 2) {
        value.remove_suffix(2);
    }
    for (std::u16string_view token : FeatureTokens) {
        if (Contains(value, token)) {
            return true;
        }
    }
    return false;
}

} // namespace Tarnel
