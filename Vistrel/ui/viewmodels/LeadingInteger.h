// A page's number read the way the C library's string-to-integer conversion
// reads it (white space, sign, digits, then anything), but nothing when the
// text has no leading digits or leaves the 32-bit range.
#pragma once

#include <algorithm>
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

namespace Lumira {

// The C library's wide-string-to-integer reading with a 32-bit long, in full:
// the value (one out of range at the nearest limit, 0 without digits) and the
// bytes read up to the last digit (0 without digits).
struct LeadingNumber {
    std::int32_t value = 0;
    std::size_t length = 0;
};

inline LeadingNumber ReadLeadingNumber(std::string_view text)
{
    std::size_t at = text.find_first_not_of(" \t\n\v\f\r");
    if (at == std::string_view::npos) {
        return {};
    }
    const bool negative = text[at] == '-';
    if (text[at] == '+' || text[at] == '-') {
        ++at;
    }
    const std::size_t digits = at;
    std::int64_t magnitude = 0;
    constexpr std::int64_t Limit = std::int64_t{INT32_MAX} + 1;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        magnitude = std::min(magnitude * 10 + (text[at] - '0'), Limit);
    }
    if (at == digits) {
        return {};
    }
    const std::int64_t value = negative ? -magnitude : std::min<std::int64_t>(magnitude, INT32_MAX);
    return {static_cast<std::int32_t>(value), at};
}

} // namespace Lumira
