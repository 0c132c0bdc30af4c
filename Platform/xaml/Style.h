// A style: the property values its setters give every element that takes it.
// An element's own values win over its style's; taking another style drops
// the old one's values. A setter whose value is a {ThemeResource} also reads
// its value again (ThemedSetters): an element does so when it takes the style
// and when the high-contrast setting changes, so a shared style serves every
// theme without being copied.
#pragma once

#include "Platform/xaml/PropertyValue.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Platform::Xaml {

class Style {
public:
    std::string Key;
    std::string TargetType;
    // In markup order; a later setter of one property wins.
    std::vector<std::pair<std::string, PropertyValue>> Setters;
    // By property, for the last setter of each that is a {ThemeResource}: its value under the theme in
    // force now; none when that theme lacks the key, and then the value in Setters stands.
    std::map<std::string, std::function<std::optional<PropertyValue>()>, std::less<>> ThemedSetters;

    const PropertyValue* Find(std::string_view property) const
    {
        for (auto it = Setters.rbegin(); it != Setters.rend(); ++it)
            if (it->first == property)
                return &it->second;
        return nullptr;
    }
};

} // namespace Platform::Xaml
