// Converts one JSON value of a reply to the type a caller asks for, with
// culture-independent rules: texts are parsed, numbers and booleans written as
// their invariant text, numbers range-checked. Impossible conversions throw
// std::invalid_argument or std::out_of_range naming what failed.
//
// Supported: nlohmann::json (the value itself), std::optional<std::string>
// (null gives none), bool, the integer types, float and double, and
// std::optional of a number or bool (null gives none).
#pragma once

#include "Platform/json/JsonRead.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace Norvik::Zodado::Client::Utils {

namespace Detail {

// Lets ConvertJsonValue recognise an optional at compile time, to give none for null and convert
// other values as the inner type.
template <class T>
struct IsOptional : std::false_type {};
template <class U>
struct IsOptional<std::optional<U>> : std::true_type {};

std::string_view TypeName(const nlohmann::json& value);
// The parsers return false when the text is not of the form asked for; the output is then not to
// be used.
bool ParseBoolean(std::string_view text, bool& out);
bool ParseInteger(std::string_view text, bool& negative, std::uint64_t& magnitude);
bool ParseDouble(std::string_view text, double& out);

// Being noreturn, these may end a function that has a return type, as they do in ToInteger and
// ConvertJsonValue.
[[noreturn]] void ThrowConversion(const nlohmann::json& value, std::string_view target);
[[noreturn]] void ThrowRange(const nlohmann::json& value, std::string_view target);

// Joins a parsed sign and magnitude into an I, or throws a range failure. The JSON value and
// target serve just for the message.
template <class I>
I CheckedInteger(bool negative, std::uint64_t magnitude, const nlohmann::json& value, std::string_view target)
{
    if (negative) {
        // An unsigned type takes "-0" as 0, while "-1" is out of range.
        if constexpr (std::is_unsigned_v<I>) {
            if (magnitude != 0) {
                ThrowRange(value, target);
            }
            return 0;
        } else {
            // The negative side reaches one further than the positive: for 8 bits max is 127 and
            // the limit 128.
            const std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<I>::max()) + 1;
            if (magnitude > limit) {
                ThrowRange(value, target);
            }
            // Negating magnitude - 1 and then subtracting 1 avoids overflow at the lowest value:
            // 128 gives -127 - 1 = -128, and 2^63 works likewise. For "-0" the subtraction wraps
            // to -1 as signed, which gives 1 - 1 = 0.
            return static_cast<I>(-static_cast<std::int64_t>(magnitude - 1) - 1);
        }
    }
    if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<I>::max())) {
        ThrowRange(value, target);
    }
    return static_cast<I>(magnitude);
}

// Gives the target's name for messages, such as "a 32-bit signed integer".
template <class I>
std::string IntegerName()
{
    return "a " + std::to_string(sizeof(I) * 8) + "-bit " + (std::is_signed_v<I> ? "signed" : "unsigned") +
           " integer";
}

// A double within T's range as T; out of range otherwise (a cast would be undefined).
template <class T>
T CheckedFloating(double number, const nlohmann::json& value, std::string_view target)
{
    // One test on the absolute value covers both ends, since a floating type's lowest value is
    // minus its max. For float, 1e39 fails here.
    if (!std::isfinite(number) || std::fabs(number) > static_cast<double>(std::numeric_limits<T>::max())) {
        ThrowRange(value, target);
    }
    return static_cast<T>(number);
}

template <class I>
I ToInteger(const nlohmann::json& value)
{
    const std::string target = IntegerName<I>();
    // Integers are not sent through the double branch below, because a double holds whole numbers
    // exactly only up to 2^53.
    if (value.is_number_integer()) {
        const auto number = ::Platform::JsonAs<I>(value);
        if (!number) {
            ThrowRange(value, target);
        }
        return *number;
    }
    if (const auto number = ::Platform::JsonAs<double>(value)) {
        // Rounded to the nearest integer, halves to even, as a numeric conversion does.
        const double rounded = std::nearbyint(*number);
        // The upper bound is max + 1 with >=, because the 64-bit max has no exact double and
        // becomes 2^63 or 2^64 already. For 32 signed bits, 2147483647.0 passes and 2147483648.0
        // fails.
        if (rounded < static_cast<double>(std::numeric_limits<I>::min()) ||
            rounded >= static_cast<double>(std::numeric_limits<I>::max()) + 1.0) {
            ThrowRange(value, target);
        }
        return static_cast<I>(rounded);
    }
    // A text must be a whole number: the JSON number 2.5 rounds to 2, but the text "2.5" throws.
    if (const auto text = ::Platform::JsonAs<std::string>(value)) {
        bool negative = false;
        std::uint64_t magnitude = 0;
        if (!ParseInteger(*text, negative, magnitude)) {
            ThrowConversion(value, target);
        }
        return CheckedInteger<I>(negative, magnitude, value, target);
    }
    ThrowConversion(value, target);
}

} // namespace Detail

// The branch is chosen at compile time and the order counts: the optional text stands before the
// general optional, whose inner std::string has no conversion, and bool stands before the
// integers, as std::is_integral holds for bool too.
template <class T>
T ConvertJsonValue(const nlohmann::json& value)
{
    if constexpr (std::is_same_v<T, nlohmann::json>) {
        return value;
    } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        if (value.is_null()) {
            return std::nullopt;
        }
        if (auto text = ::Platform::JsonAs<std::string>(value)) {
            return text;
        }
        // Capitalised, unlike JSON's own true and false; ParseBoolean reads either form back.
        if (const auto flag = ::Platform::JsonAs<bool>(value)) {
            return std::string(*flag ? "True" : "False");
        }
        if (value.is_number()) {
            return value.dump();
        }
        // Objects and arrays end here, as they have no text form.
        Detail::ThrowConversion(value, "a text");
    } else if constexpr (Detail::IsOptional<T>::value) {
        if (value.is_null()) {
            return std::nullopt;
        }
        // Just null gives none; a value that does not fit the inner type still throws.
        return ConvertJsonValue<typename T::value_type>(value);
    } else if constexpr (std::is_same_v<T, bool>) {
        if (const auto flag = ::Platform::JsonAs<bool>(value)) {
            return *flag;
        }
        bool parsed = false;
        // Among texts, the words true and false count, in either case and with blanks around them;
        // "1" throws.
        if (const auto text = ::Platform::JsonAs<std::string>(value); text && Detail::ParseBoolean(*text, parsed)) {
            return parsed;
        }
        Detail::ThrowConversion(value, "a boolean");
    } else if constexpr (std::is_integral_v<T>) {
        return Detail::ToInteger<T>(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        // Read as a double first and then narrowed with a range check, so float and double share
        // the same path for numbers and texts.
        if (const auto number = ::Platform::JsonAs<double>(value)) {
            return Detail::CheckedFloating<T>(*number, value, "a number");
        }
        double parsed = 0;
        if (const auto text = ::Platform::JsonAs<std::string>(value); text && Detail::ParseDouble(*text, parsed)) {
            return Detail::CheckedFloating<T>(parsed, value, "a number");
        }
        Detail::ThrowConversion(value, "a number");
    } else {
        // The condition depends on T, so it fires when an unsupported type is asked for and not
        // when the template is merely read.
        static_assert(!sizeof(T), "no JSON conversion to this type");
    }
}

} // namespace Norvik::Zodado::Client::Utils
