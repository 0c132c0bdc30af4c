/*
 * Writes one data-class instance as a compact JSON-style object. ToJson takes the property list
 * from the instance's type, keeps those with a field descriptor, sorts them by Order, reads each
 * value and appends it through GetKeyPairJson. ValueText picks the written form from the variant's
 * held type, using the property kind only to tell enumerations from text.
 */
#include "Norvik.Analytics/DataClasses/DataClassJsonSerializer.h"

#include "Norvik.Analytics/DataClasses/JsonHelper.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace Norvik::Analytics {

namespace {

std::string FormatDateTime(const Platform::LocalDateTime& time)
{
    char buffer[32];
    // Gives 20240305T101530 for 5 March 2024, 10:15:30, with no zone suffix.
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02dT%02d%02d%02d", time.Year, time.Month, time.Day, time.Hour,
                  time.Minute, time.Second);
    return buffer;
}

std::string FormatDouble(double value)
{
    char buffer[64];
    // Writes the shortest text that reads back as the same double. It adds no terminator, so the
    // string is cut at result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string ValueText(const PropertyType& type, const PropertyValue& value)
{
    if (const auto* text = std::get_if<std::string>(&value)) {
        // An enumeration value arrives as its member's name and is quoted without escaping.
        if (type.Kind == ValueKind::Enumeration)
            return '"' + *text + '"';
        return '"' + JsonHelper::Escape(*text) + '"';
    }
    if (const auto* time = std::get_if<Platform::LocalDateTime>(&value))
        return '"' + FormatDateTime(*time) + '"';
    if (const auto* flag = std::get_if<bool>(&value))
        return *flag ? "True" : "False";
    if (const auto* number = std::get_if<std::int64_t>(&value))
        return std::to_string(*number);
    if (const auto* number = std::get_if<std::uint64_t>(&value))
        return std::to_string(*number);
    // Double is the only alternative left at this point.
    return FormatDouble(std::get<double>(value));
}

} // namespace

std::string DataClassJsonSerializer::GetKeyPairJson(std::string_view key, const PropertyType& type,
                                                    const std::optional<PropertyValue>& value)
{
    if (!value)
        throw std::invalid_argument("value");
    std::string member = "\"";
    member += key;
    member += "\":";
    member += ValueText(type, *value);
    return member;
}

std::string DataClassJsonSerializer::ToJson(const BaseDataClass& dataClass)
{
    std::vector<const DataClassProperty*> properties;
    for (const DataClassProperty* property : dataClass.Type().AllProperties()) {
        if (property->Field)
            properties.push_back(property);
    }
    // Stability matters because fields without an explicit Order share the same maximum value.
    // They keep the order of AllProperties: orders max, max, -2, -1 become -2, -1, then the two
    // others as declared.
    std::stable_sort(properties.begin(), properties.end(),
                     [](const DataClassProperty* a, const DataClassProperty* b) {
                         return a->Field->Order < b->Field->Order;
                     });

    std::string json = "{";
    bool first = true;
    for (const DataClassProperty* property : properties) {
        const auto value = property->Read(dataClass);
        const bool nullable = property->Field->Nullable || property->Type.NullableForm;
        // Missing and empty text are treated alike: a nullable field is left out, any other stops
        // the whole serialization.
        if (property->Type.Kind == ValueKind::Text) {
            const std::string* text = value ? std::get_if<std::string>(&*value) : nullptr;
            if (!text || text->empty()) {
                if (!nullable)
                    throw std::invalid_argument("Property " + property->Name + " cannot be null or empty");
                continue;
            }
        } else if (!value) {
            // Other kinds are left out when missing, whatever nullable says, so GetKeyPairJson
            // always gets a value here.
            continue;
        }
        // Fields can be skipped, so the comma depends on what was written and not on the loop
        // position.
        if (!first)
            json += ',';
        json += GetKeyPairJson(property->Field->Id, property->Type, value);
        first = false;
    }
    json += '}';
    return json;
}

} // namespace Norvik::Analytics
