/*
 * Sorts property names into kinds by three fixed lists and converts between markup text and typed
 * values. ParsePropertyText asks KindOf first and reads the text by the answer. PropertyText goes
 * the other way by the type the value holds, so it needs no property name.
 */
#include "Platform/xaml/PropertyValue.h"

#include "Platform/core/Text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace Platform::Xaml {
namespace {

// Names must match exactly, case included. A name missing from all three lists counts as text, so
// a new switch, number or brush property has to be entered here before its markup is read as one.
constexpr std::string_view Switches[] = {"IsEnabled",         "IsChecked",  "IsActive",    "IsOn",
                                         "IsPaneOpen",        "IsItemClickEnabled", "IsSelected",
                                         "IsTabStop",         "IsHitTestVisible",   "IsReadOnly",
                                         "IsTextScaleFactorEnabled", "IsOpen"};
constexpr std::string_view Numbers[] = {"Opacity",   "Width",         "Height",        "MinWidth",
                                        "MinHeight", "MaxWidth",      "MaxHeight",     "FontSize",
                                        "Minimum",   "Maximum",       "Value",         "StepFrequency",
                                        "SmallChange", "LargeChange", "OpenPaneLength", "CompactPaneLength",
                                        "Canvas.Left", "Canvas.Top",  "Canvas.ZIndex"};
constexpr std::string_view Brushes[] = {"Foreground", "Background", "BorderBrush", "Fill", "Stroke", "PaneBackground"};

template <std::size_t N>
bool Listed(const std::string_view (&names)[N], std::string_view name)
{
    for (auto listed : names)
        if (listed == name)
            return true;
    return false;
}

} // namespace

PropertyKind KindOf(std::string_view property)
{
    if (Listed(Switches, property))
        return PropertyKind::Switch;
    if (Listed(Numbers, property))
        return PropertyKind::Number;
    if (Listed(Brushes, property))
        return PropertyKind::Brush;
    return PropertyKind::Text;
}

bool IsAutoText(std::string_view text) { return EqualsIgnoreCase(text, "Auto"); }

std::optional<PropertyValue> ParsePropertyText(std::string_view property, std::string_view text)
{
    switch (KindOf(property)) {
    case PropertyKind::Switch:
        if (EqualsIgnoreCase(text, "True"))
            return PropertyValue{true};
        if (EqualsIgnoreCase(text, "False"))
            return PropertyValue{false};
        return std::nullopt;
    case PropertyKind::Number: {
        double number = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        // from_chars stops at the first character it cannot use, so without the end check "12px"
        // would read as 12. It also accepts "inf" and "nan", which isfinite refuses. A leading
        // space or plus sign fails too.
        if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(number))
            return std::nullopt;
        return PropertyValue{number};
    }
    case PropertyKind::Brush:
        if (auto color = ParseMarkupColor(text))
            return PropertyValue{SolidColorBrush{*color}};
        return std::nullopt;
    case PropertyKind::Text:
        break;
    }
    return PropertyValue{std::string(text)};
}

std::string PropertyText(const PropertyValue& value)
{
    if (auto* text = std::get_if<std::string>(&value))
        return *text;
    if (auto* on = std::get_if<bool>(&value))
        return *on ? "True" : "False";
    if (auto* number = std::get_if<double>(&value)) {
        std::array<char, 64> buffer{};
        // Without a format or precision, to_chars writes the shortest text that reads back as the
        // same number, whatever the locale; 64 characters are ample for that.
        auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), *number);
        return error == std::errc() ? std::string(buffer.data(), end) : std::string();
    }
    const auto& color = std::get<SolidColorBrush>(value).Color;
    // Room for nine characters and the terminating zero. Alpha comes first: A 255, R 255, G 0, B
    // 128 gives "#FFFF0080".
    char text[10];
    std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", color.A, color.R, color.G, color.B);
    return text;
}

} // namespace Platform::Xaml
