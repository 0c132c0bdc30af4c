/*
 * Converts between four widths and their comma-separated text. Parsing collects trimmed numbers
 * and then picks the form by how many there are; writing picks the shortest form that loses
 * nothing.
 */
#include "Platform/xaml/Thickness.h"

#include "Platform/xaml/PropertyValue.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace Platform::Xaml {

std::optional<Thickness> ParseThickness(std::string_view text)
{
    std::vector<double> parts;
    // The loop may collect a fifth part so that too long a list reaches the default case and is
    // rejected, not cut to four.
    while (parts.size() <= 4) {
        const auto comma = text.find(',');
        std::string_view part = text.substr(0, comma);
        while (!part.empty() && part.front() == ' ')
            part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ')
            part.remove_suffix(1);
        double value = 0;
        auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        // The end check rejects trailing characters as in "2px", and the finite check is needed
        // because from_chars accepts "inf" and "nan". An empty part, as in "1,,2" or after a last
        // comma, fails too.
        if (part.empty() || error != std::errc() || end != part.data() + part.size() || !std::isfinite(value))
            return std::nullopt;
        parts.push_back(value);
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    switch (parts.size()) {
    case 1:
        return Thickness::Uniform(parts[0]);
    case 2:
        // "1,2" gives left 1, top 2, right 1, bottom 2.
        return Thickness{parts[0], parts[1], parts[0], parts[1]};
    case 4:
        return Thickness{parts[0], parts[1], parts[2], parts[3]};
    default:
        return std::nullopt;
    }
}

std::string ThicknessText(const Thickness& t)
{
    auto number = [](double value) { return PropertyText(PropertyValue{value}); };
    if (t.Left == t.Top && t.Top == t.Right && t.Right == t.Bottom)
        return number(t.Left);
    // Left 1, top 2, right 1, bottom 2 is written as the pair of 1 and 2.
    if (t.Left == t.Right && t.Top == t.Bottom)
        return number(t.Left) + "," + number(t.Top);
    return number(t.Left) + "," + number(t.Top) + "," + number(t.Right) + "," + number(t.Bottom);
}

} // namespace Platform::Xaml
