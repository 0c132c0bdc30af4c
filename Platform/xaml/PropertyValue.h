// The values an element's property bag holds, the kind of value each property
// name takes (text, switch, number or brush), and the one reading of markup
// texts and bound values into them, so markup and bindings agree.
#pragma once

#include "Platform/xaml/Color.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace Platform::Xaml {

enum class Visibility { Visible, Collapsed };
enum class FlowDirection { LeftToRight, RightToLeft };

using PropertyValue = std::variant<std::string, bool, double, SolidColorBrush>;

enum class PropertyKind { Text, Switch, Number, Brush };

// Properties not listed as switches, numbers or brushes hold texts.
PropertyKind KindOf(std::string_view property);

// A markup text for that property: "True"/"False" (any case) for switches, a
// finite decimal number for numbers, a colour for brushes, the text itself
// otherwise. None when it does not read; for a number, "Auto" reads as none
// too (the property stays unset, its automatic size).
std::optional<PropertyValue> ParsePropertyText(std::string_view property, std::string_view text);
bool IsAutoText(std::string_view text);

// How a value reads as text: numbers in their shortest decimal form ("45",
// "2.5"), switches as "True"/"False", brushes as "#AARRGGBB".
std::string PropertyText(const PropertyValue& value);

} // namespace Platform::Xaml
