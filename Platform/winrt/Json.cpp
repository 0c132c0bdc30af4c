/*
 * Keeps a JSON tree behind two wrappers and turns each failed lookup or conversion into an
 * HResultError. Text enters through TryParse, on which Parse is built. The named getters of an
 * object find the member with Member, then convert it with the same helpers the plain value
 * getters use, so both report a wrong kind alike. Objects and values handed out are copies of
 * their subtree: changing one leaves its source as it was.
 */
#include "Platform/winrt/Json.h"

#include "Platform/json/JsonParse.h"
#include "Platform/json/JsonRead.h"
#include "Platform/winrt/ErrorInfo.h"

#include <cmath>
#include <cstdint>

namespace Platform::WinRT {

namespace {

using Json = nlohmann::ordered_json;

// Beyond 2^53 not every integer is a double, so larger values keep their double form.
constexpr double kLargestExactInteger = 9007199254740992.0;

[[noreturn]] void ThrowWrongKind(std::string_view what)
{
    ThrowHResult(E_ILLEGAL_METHOD_CALL, "The JSON value is not " + std::string(what) + ".");
}

// The result refers into `object` and holds only while that object lives unchanged. It uses find
// because operator[] on a const object requires the key to exist.
const Json& Member(const Json& object, std::string_view name)
{
    auto it = object.find(std::string(name));
    if (it == object.end())
        ThrowHResult(WEB_E_JSON_VALUE_NOT_FOUND, "JSON value not found: \"" + std::string(name) + "\".");
    return *it;
}

double NumberOf(const Json& value)
{
    const auto number = JsonAs<double>(value);
    if (!number)
        ThrowWrongKind("a number");
    return *number;
}

std::string StringOf(const Json& value)
{
    auto text = JsonAs<std::string>(value);
    if (!text)
        ThrowWrongKind("a string");
    return std::move(*text);
}

// The replace handler writes U+FFFD for bytes that are not valid UTF-8, where the default handler
// would throw.
std::string Dump(const Json& value)
{
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace

JsonValue JsonValue::CreateNumberValue(double value)
{
    // 2.0 is stored as the integer 2 and written "2", while 2.5 stays a double. The bound also
    // keeps the cast within int64 range. NaN and infinities fail the test and stay doubles.
    if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) <= kLargestExactInteger)
        return JsonValue(Json(static_cast<std::int64_t>(value)));
    return JsonValue(Json(value));
}

JsonValue JsonValue::CreateStringValue(std::string_view value)
{
    return JsonValue(Json(std::string(value)));
}

JsonValueType JsonValue::ValueType() const
{
    // The library keeps three number kinds apart; callers see one.
    switch (value_.type()) {
    case Json::value_t::boolean:
        return JsonValueType::Boolean;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return JsonValueType::Number;
    case Json::value_t::string:
        return JsonValueType::String;
    case Json::value_t::array:
        return JsonValueType::Array;
    case Json::value_t::object:
        return JsonValueType::Object;
    default:
        return JsonValueType::Null;
    }
}

double JsonValue::GetNumber() const
{
    return NumberOf(value_);
}

std::string JsonValue::GetString() const
{
    return StringOf(value_);
}

JsonObject JsonValue::GetObject() const
{
    if (!value_.is_object())
        ThrowWrongKind("an object");
    return JsonObject(value_);
}

std::string JsonValue::Stringify() const
{
    return Dump(value_);
}

JsonObject::JsonObject() : value_(Json::object()) {}

JsonObject JsonObject::Parse(std::string_view text)
{
    JsonObject out;
    if (!TryParse(text, out))
        ThrowHResult(WEB_E_INVALID_JSON_STRING, "Invalid JSON string.");
    return out;
}

bool JsonObject::TryParse(std::string_view text, JsonObject& result)
{
    Json parsed = ParseJsonOrDiscarded<Json>(text);
    // An array or a bare number is valid JSON but is refused here too. `result` is assigned only
    // after this test, so a failed parse leaves it untouched.
    if (parsed.is_discarded() || !parsed.is_object())
        return false;
    result.value_ = std::move(parsed);
    return true;
}

void JsonObject::SetNamedValue(std::string_view name, const JsonValue& value)
{
    // In an ordered object operator[] appends a new key at the end and finds an old one where it
    // is: setting a, b, then a again still writes a before b.
    value_[std::string(name)] = value.value_;
}

bool JsonObject::HasKey(std::string_view name) const
{
    return value_.contains(std::string(name));
}

JsonValue JsonObject::GetNamedValue(std::string_view name) const
{
    return JsonValue(Member(value_, name));
}

std::string JsonObject::GetNamedString(std::string_view name) const
{
    return StringOf(Member(value_, name));
}

double JsonObject::GetNamedNumber(std::string_view name) const
{
    return NumberOf(Member(value_, name));
}

bool JsonObject::GetNamedBoolean(std::string_view name) const
{
    const auto flag = JsonAs<bool>(Member(value_, name));
    if (!flag)
        ThrowWrongKind("a Boolean");
    return *flag;
}

JsonObject JsonObject::GetNamedObject(std::string_view name) const
{
    const Json& member = Member(value_, name);
    if (!member.is_object())
        ThrowWrongKind("an object");
    return JsonObject(member);
}

std::string JsonObject::Stringify() const
{
    return Dump(value_);
}

} // namespace Platform::WinRT
