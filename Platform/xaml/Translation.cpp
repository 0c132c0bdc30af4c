/*
 * Stores a three-part offset as text in an element's property and reads it back. Reading is all or
 * nothing: one bad component makes the whole offset zero. Adding goes through that same read and
 * then writes the sum, so unreadable text is replaced by the offset alone.
 */
#include "Platform/xaml/Translation.h"

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace Platform::Xaml {
namespace {

std::optional<double> Component(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so the end check is what refuses
    // "3x"; infinities and NaN parse but are refused as well.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string NumberText(double value)
{
    return PropertyText(PropertyValue{value});
}

} // namespace

Vector3 TranslationOf(const Element& element)
{
    const std::string text = element.StringOr("Translation", "");
    const auto first = text.find(',');
    const auto second = first == std::string::npos ? std::string::npos : text.find(',', first + 1);
    // Exactly two commas are required. For "1,2,3" they stand at 1 and 3, so the slices below are
    // "1", "2" and "3".
    if (second == std::string::npos || text.find(',', second + 1) != std::string::npos)
        return {};
    const std::string_view all = text;
    auto x = Component(all.substr(0, first));
    auto y = Component(all.substr(first + 1, second - first - 1));
    auto z = Component(all.substr(second + 1));
    if (!x || !y || !z)
        return {};
    return {*x, *y, *z};
}

void SetTranslation(Element& element, Vector3 value)
{
    element.SetProperty("Translation", NumberText(value.X) + "," + NumberText(value.Y) + "," + NumberText(value.Z));
}

void AddTranslation(Element& element, Vector3 offset)
{
    const Vector3 now = TranslationOf(element);
    // A stored "1,2,3" plus an offset of 0, 0, 5 leaves X 1, Y 2 and Z 8.
    SetTranslation(element, {now.X + offset.X, now.Y + offset.Y, now.Z + offset.Z});
}

} // namespace Platform::Xaml
