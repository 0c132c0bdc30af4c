// Reads a JSON integer as a narrower integer type. A number out of the type's
// range is refused, never wrapped: 4294967296 is no 32-bit status 0.
#pragma once

#include <nlohmann/json.hpp>

#include <concepts>
#include <cstdint>
#include <optional>
#include <utility>

namespace Platform {

// The value as T when it is a JSON integer within T's range; none for anything
// else (a fraction, a text, a boolean, a number out of range).
template <std::integral T, class BasicJson>
    requires(!std::same_as<T, bool>)
std::optional<T> JsonIntegerAs(const BasicJson& value)
{
    switch (value.type()) {
    case BasicJson::value_t::number_unsigned: {
        const auto number = value.template get<std::uint64_t>();
        if (std::in_range<T>(number))
            return static_cast<T>(number);
        return std::nullopt;
    }
    case BasicJson::value_t::number_integer: {
        const auto number = value.template get<std::int64_t>();
        if (std::in_range<T>(number))
            return static_cast<T>(number);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// The member `name` of an object as T, as JsonIntegerAs reads it; none when
// the value is no object or has no such member.
template <std::integral T, class BasicJson>
    requires(!std::same_as<T, bool>)
std::optional<T> JsonIntegerMember(const BasicJson& object, const char* name)
{
    if (!object.is_object())
        return std::nullopt;
    const auto member = object.find(name);
    if (member == object.end())
        return std::nullopt;
    return JsonIntegerAs<T>(*member);
}

} // namespace Platform
