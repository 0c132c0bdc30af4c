// Typed reads of JSON that came from outside the process: a file, a frame, a
// reply. Parse it through JsonParse.h, then read every value through here.
//
// Contract:
// - No read here throws a library exception or casts a value into a type that
//   cannot hold it.
// - T is bool, std::string, an integral type or a floating type. bool takes
//   true and false only; std::string a text only; an integral T a JSON integer
//   within T's range only (not 1.0, not 4294967296 for 32 bits); a floating T
//   any JSON number that it holds as a finite value.
// - The optional forms (JsonAs, JsonMemberAs) give none for a wrong type, a
//   number out of range, a missing member or a value that is no object: for
//   readers whose damage is a false, a refused frame or an empty answer.
// - The Read forms throw JsonDamage, which names the member: for readers whose
//   damage is an exception of their own. Such a reader catches JsonDamage where
//   it reports damage and raises its own error instead. A member that is absent
//   or null takes the fallback where one is given; a member of the wrong type
//   is damage all the same, never the fallback.
#pragma once

#include <nlohmann/json.hpp>

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace Platform {

// A value of outside JSON that is not what its reader takes.
class JsonDamage : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <class T>
concept JsonReadable = std::same_as<T, bool> || std::same_as<T, std::string> || std::integral<T> ||
                       std::floating_point<T>;

// The value as T when it is one (see the contract above); none otherwise.
template <JsonReadable T, class BasicJson>
std::optional<T> JsonAs(const BasicJson& value)
{
    if constexpr (std::same_as<T, bool>) {
        if (value.is_boolean())
            return value.template get<bool>();
        return std::nullopt;
    } else if constexpr (std::same_as<T, std::string>) {
        if (value.is_string())
            return value.template get_ref<const typename BasicJson::string_t&>();
        return std::nullopt;
    } else if constexpr (std::integral<T>) {
        if (value.is_number_unsigned()) {
            const auto number = value.template get<std::uint64_t>();
            if (std::in_range<T>(number))
                return static_cast<T>(number);
        } else if (value.is_number_integer()) {
            const auto number = value.template get<std::int64_t>();
            if (std::in_range<T>(number))
                return static_cast<T>(number);
        }
        return std::nullopt;
    } else {
        if (!value.is_number())
            return std::nullopt;
        const double number = value.template get<double>();
        if (!std::isfinite(number) || std::fabs(number) > static_cast<double>(std::numeric_limits<T>::max()))
            return std::nullopt;
        return static_cast<T>(number);
    }
}

// The member `name` of an object; null when the value is no object or has no
// such member.
template <class BasicJson>
const BasicJson* JsonMember(const BasicJson& object, std::string_view name)
{
    if (!object.is_object())
        return nullptr;
    const auto member = object.find(name);
    return member == object.end() ? nullptr : &*member;
}

// The member `name` of an object as T; none when JsonMember finds none or
// JsonAs refuses it.
template <JsonReadable T, class BasicJson>
std::optional<T> JsonMemberAs(const BasicJson& object, std::string_view name)
{
    const BasicJson* member = JsonMember(object, name);
    if (!member)
        return std::nullopt;
    return JsonAs<T>(*member);
}

// The value as T; JsonDamage naming `what` when it is none.
template <JsonReadable T, class BasicJson>
T ReadJson(const BasicJson& value, std::string_view what)
{
    auto read = JsonAs<T>(value);
    if (!read)
        throw JsonDamage("\"" + std::string(what) + "\" is not of its type or out of range");
    return std::move(*read);
}

// The member `name` of an object as T; JsonDamage when the value is no object
// or the member is missing or not a T.
template <JsonReadable T, class BasicJson>
T ReadJsonMember(const BasicJson& object, std::string_view name)
{
    const BasicJson* member = JsonMember(object, name);
    if (!member)
        throw JsonDamage("\"" + std::string(name) + "\" is missing");
    return ReadJson<T>(*member, name);
}

// As above, but a member that is absent or null gives `fallback`.
template <JsonReadable T, class BasicJson>
T ReadJsonMember(const BasicJson& object, std::string_view name, T fallback)
{
    if (!object.is_object())
        throw JsonDamage("\"" + std::string(name) + "\" is read from what is not an object");
    const BasicJson* member = JsonMember(object, name);
    if (!member || member->is_null())
        return fallback;
    return ReadJson<T>(*member, name);
}

// The member `name` of an object, checked to be an array (or an object, for
// the second): an absent or null member reads as an empty one; JsonDamage when
// the value is no object or the member is of another type.
template <class BasicJson>
const BasicJson& ReadJsonArray(const BasicJson& object, std::string_view name)
{
    static const BasicJson empty = BasicJson::array();
    if (!object.is_object())
        throw JsonDamage("\"" + std::string(name) + "\" is read from what is not an object");
    const BasicJson* member = JsonMember(object, name);
    if (!member || member->is_null())
        return empty;
    if (!member->is_array())
        throw JsonDamage("\"" + std::string(name) + "\" is not an array");
    return *member;
}

template <class BasicJson>
const BasicJson& ReadJsonObject(const BasicJson& object, std::string_view name)
{
    static const BasicJson empty = BasicJson::object();
    if (!object.is_object())
        throw JsonDamage("\"" + std::string(name) + "\" is read from what is not an object");
    const BasicJson* member = JsonMember(object, name);
    if (!member || member->is_null())
        return empty;
    if (!member->is_object())
        throw JsonDamage("\"" + std::string(name) + "\" is not an object");
    return *member;
}

} // namespace Platform
