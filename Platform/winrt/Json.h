// The platform's JSON classes (JsonValue, JsonObject) on nlohmann/json.
// Texts are UTF-8. Reading a member that is missing or of another kind is an
// error, raised as HResultError:
//   missing member                      -> WEB_E_JSON_VALUE_NOT_FOUND
//   member or value of another kind     -> E_ILLEGAL_METHOD_CALL
//   Parse of a text that is no object   -> WEB_E_INVALID_JSON_STRING
//   (or that nests deeper than MaxJsonNesting)
// Stringify writes compact text, members in the order they were set; an
// integral number is written without a fraction ("2", not "2.0").
#pragma once

#include "Platform/core/WinTypes.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace Platform::WinRT {

inline constexpr HRESULT WEB_E_INVALID_JSON_STRING = MakeHResult(0x83750007u);
inline constexpr HRESULT WEB_E_JSON_VALUE_NOT_FOUND = MakeHResult(0x83750009u);

enum class JsonValueType { Null, Boolean, Number, String, Array, Object };

class JsonObject;

class JsonValue {
public:
    static JsonValue CreateNumberValue(double value);
    static JsonValue CreateStringValue(std::string_view value);

    JsonValueType ValueType() const;
    double GetNumber() const;
    std::string GetString() const;
    JsonObject GetObject() const;
    std::string Stringify() const;

private:
    friend class JsonObject;
    explicit JsonValue(nlohmann::ordered_json value) : value_(std::move(value)) {}

    nlohmann::ordered_json value_;
};

class JsonObject {
public:
    JsonObject();

    // The text must be one JSON object.
    static JsonObject Parse(std::string_view text);
    // False (and `result` unchanged) when the text is not one JSON object.
    static bool TryParse(std::string_view text, JsonObject& result);

    // Adds the member, or replaces the value of one of that name in its place.
    void SetNamedValue(std::string_view name, const JsonValue& value);
    bool HasKey(std::string_view name) const;

    JsonValue GetNamedValue(std::string_view name) const;
    std::string GetNamedString(std::string_view name) const;
    double GetNamedNumber(std::string_view name) const;
    bool GetNamedBoolean(std::string_view name) const;
    JsonObject GetNamedObject(std::string_view name) const;

    std::string Stringify() const;

private:
    friend class JsonValue;
    explicit JsonObject(nlohmann::ordered_json value) : value_(std::move(value)) {}

    nlohmann::ordered_json value_;
};

} // namespace Platform::WinRT
