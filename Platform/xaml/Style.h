// A style: the property values its setters give every element that takes it.
// An element's own values win over its style's; taking another style drops
// the old one's values.
#pragma once

#include "Platform/xaml/PropertyValue.h"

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

    const PropertyValue* Find(std::string_view property) const
    {
        for (auto it = Setters.rbegin(); it != Setters.rend(); ++it)
            if (it->first == property)
                return &it->second;
        return nullptr;
    }
};

} // namespace Platform::Xaml
