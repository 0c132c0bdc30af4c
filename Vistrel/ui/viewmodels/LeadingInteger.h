// A page's number read the way the C library's string-to-integer conversion
// reads it (white space, sign, digits, then anything), but nothing when the
// text has no leading digits or leaves the 32-bit range.
#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace Lumira {

inline std::optional<std::int32_t> LeadingInteger(std::string_view text)
{
    std::size_t at = text.find_first_not_of(" \t\n\v\f\r");
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    bool negative = false;
    if (text[at] == '+' || text[at] == '-') {
        negative = text[at] == '-';
        ++at;
    }
    std::int64_t value = 0;
    const char* begin = text.data() + at;
    const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
    if (end == begin || error != std::errc() || *begin == '-' || *begin == '+') {
        return std::nullopt;
    }
    value = negative ? -value : value;
    if (value < INT32_MIN || value > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

} // namespace Lumira
