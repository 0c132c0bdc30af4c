// Converts one JSON value of a reply to the type a caller asks for, with
// culture-independent rules: texts are parsed, numbers and booleans written as
// their invariant text, numbers range-checked. Impossible conversions throw
// std::invalid_argument or std::out_of_range naming what failed.
//
// Supported: nlohmann::json (the value itself), std::optional<std::string>
// (null gives none), bool, the integer types, float and double, and
// std::optional of a number or bool (null gives none).
#pragma once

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

template <class T>
struct IsOptional : std::false_type {};
template <class U>
struct IsOptional<std::optional<U>> : std::true_type {};

std::string_view TypeName(const nlohmann::json& value);
bool ParseBoolean(std::string_view text, bool& out);
bool ParseInteger(std::string_view text, bool& negative, std::uint64_t& magnitude);
bool ParseDouble(std::string_view text, double& out);

[[noreturn]] void ThrowConversion(const nlohmann::json& value, std::string_view target);
[[noreturn]] void ThrowRange(const nlohmann::json& value, std::string_view target);

template <class I>
I CheckedInteger(bool negative, std::uint64_t magnitude, const nlohmann::json& value, std::string_view target)
{
    if (negative) {
        if constexpr (std::is_unsigned_v<I>) {
            if (magnitude != 0) {
                ThrowRange(value, target);
            }
            return 0;
        } else {
            const std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<I>::max()) + 1;
            if (magnitude > limit) {
                ThrowRange(value, target);
            }
            return static_cast<I>(-static_cast<std::int64_t>(magnitude - 1) - 1);
        }
    }
    if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<I>::max())) {
        ThrowRange(value, target);
    }
    return static_cast<I>(magnitude);
}

template <class I>
std::string IntegerName()
{
    return "a " + std::to_string(sizeof(I) * 8) + "-bit " + (std::is_signed_v<I> ? "signed" : "unsigned") +
           " integer";
}

template <class I>
I ToInteger(const nlohmann::json& value)
{
    const std::string target = IntegerName<I>();
    switch (value.type()) {
    case nlohmann::json::value_t::number_unsigned:
        return CheckedInteger<I>(false, value.get<std::uint64_t>(), value, target);
    case nlohmann::json::value_t::number_integer: {
        const std::int64_t v = value.get<std::int64_t>();
        const std::uint64_t magnitude =
            v < 0 ? static_cast<std::uint64_t>(-(v + 1)) + 1 : static_cast<std::uint64_t>(v);
        return CheckedInteger<I>(v < 0, magnitude, value, target);
    }
    case nlohmann::json::value_t::number_float: {
        // Rounded to the nearest integer, halves to even, as a numeric conversion does.
        const double rounded = std::nearbyint(value.get<double>());
        if (!std::isfinite(rounded) || rounded < static_cast<double>(std::numeric_limits<I>::min()) ||
            rounded >= static_cast<double>(std::numeric_limits<I>::max()) + 1.0) {
            ThrowRange(value, target);
        }
        return static_cast<I>(rounded);
    }
    case nlohmann::json::value_t::string: {
        bool negative = false;
        std::uint64_t magnitude = 0;
        if (!ParseInteger(value.get_ref<const std::string&>(), negative, magnitude)) {
            ThrowConversion(value, target);
        }
        return CheckedInteger<I>(negative, magnitude, value, target);
    }
    default:
        ThrowConversion(value, target);
    }
}

} // namespace Detail

template <class T>
T ConvertJsonValue(const nlohmann::json& value)
{
    if constexpr (std::is_same_v<T, nlohmann::json>) {
        return value;
    } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        switch (value.type()) {
        case nlohmann::json::value_t::null:
            return std::nullopt;
        case nlohmann::json::value_t::string:
            return value.get<std::string>();
        case nlohmann::json::value_t::boolean:
            return std::string(value.get<bool>() ? "True" : "False");
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            return value.dump();
        default:
            Detail::ThrowConversion(value, "a text");
        }
    } else if constexpr (Detail::IsOptional<T>::value) {
        if (value.is_null()) {
            return std::nullopt;
        }
        return ConvertJsonValue<typename T::value_type>(value);
    } else if constexpr (std::is_same_v<T, bool>) {
        if (value.is_boolean()) {
            return value.get<bool>();
        }
        bool parsed = false;
        if (value.is_string() && Detail::ParseBoolean(value.get_ref<const std::string&>(), parsed)) {
            return parsed;
        }
        Detail::ThrowConversion(value, "a boolean");
    } else if constexpr (std::is_integral_v<T>) {
        return Detail::ToInteger<T>(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        if (value.is_number()) {
            return static_cast<T>(value.get<double>());
        }
        double parsed = 0;
        if (value.is_string() && Detail::ParseDouble(value.get_ref<const std::string&>(), parsed)) {
            return static_cast<T>(parsed);
        }
        Detail::ThrowConversion(value, "a number");
    } else {
        static_assert(!sizeof(T), "no JSON conversion to this type");
    }
}

} // namespace Norvik::Zodado::Client::Utils
