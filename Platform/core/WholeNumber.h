// Whole decimal numbers in texts that come from outside (page arguments and
// values, page-host calls). Two readings, each named for what it accepts:
//
// ParseWholeNumber: the whole text is the number, as script writes one:
// digits, with a leading "-" for a signed type. Anything else (blanks, "+",
// trailing text, the empty text) and a number the type cannot hold give none.
//
// ReadLeadingWholeNumber: the C library's string-to-integer reading, for
// values whose rule it is: white space, an optional sign, then the digits up
// to the first other character; what follows is ignored. It tells how much it
// read and whether the digits passed the 32-bit range, so each caller decides
// what a text without a number, or with one too large, means to it.
#pragma once

#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

namespace Platform {

template <std::integral T = std::int32_t>
    requires(!std::same_as<T, bool>)
std::optional<T> ParseWholeNumber(std::string_view text)
{
    if (text.empty()) {
        return std::nullopt;
    }
    T value{};
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

struct LeadingWholeNumber {
    // Digits past the range give the nearest 32-bit limit; no digits give 0.
    std::int32_t value = 0;
    // Bytes read up to the last digit; 0 when there was no digit.
    std::size_t length = 0;
    bool outOfRange = false;

    bool HasDigits() const { return length != 0; }
    // The number itself: none without digits or when they passed the range.
    std::optional<std::int32_t> Exact() const
    {
        return HasDigits() && !outOfRange ? std::optional<std::int32_t>(value) : std::nullopt;
    }
};

LeadingWholeNumber ReadLeadingWholeNumber(std::string_view text);

} // namespace Platform
