// Reading and writing the SMBIOS structure records field by field. `visitFields`
// (record, visitor) calls visitor(key, field) for each field in declaration order.
#pragma once

#include "Norvik.Zodado.Client/rpc/JsonValueConversion.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Norvik::Zodado::Client::SDKs::SmbiosSDK::JsonObjects::Detail {

// An absent text is written as null rather than left out, so the output has a member for every
// visited field. Other field types use the JSON library's own conversion.
template <class Field>
void WriteField(nlohmann::ordered_json& json, std::string_view key, const Field& field)
{
    if constexpr (std::is_same_v<Field, std::optional<std::string>>) {
        json[key] = field ? nlohmann::ordered_json(*field) : nlohmann::ordered_json(nullptr);
    } else {
        json[key] = field;
    }
}

// Absent or null members leave the field as it is; a member of the wrong kind throws.
template <class Field>
void ReadField(const nlohmann::json& json, std::string_view key, Field& field)
{
    // Needs an object: on any other kind find returns end and the field would silently stay as it
    // is. ReadRecord checks this beforehand.
    const auto member = json.find(key);
    if (member == json.end() || member->is_null()) {
        return;
    }
    if constexpr (std::is_same_v<Field, std::vector<std::string>>) {
        if (!member->is_array()) {
            throw std::invalid_argument("member '" + std::string(key) + "' is not an array");
        }
        // Elements are gathered in a local list, so a throw partway leaves the field untouched.
        std::vector<std::string> values;
        for (const auto& element : *member) {
            // An element without text becomes an empty string instead of being dropped, so later
            // elements keep their positions.
            values.push_back(Utils::ConvertJsonValue<std::optional<std::string>>(element).value_or(std::string()));
        }
        field = std::move(values);
    } else {
        field = Utils::ConvertJsonValue<Field>(*member);
    }
}

// ordered_json keeps insertion order, so the order of the visit calls is the order of the output.
// Starting from object() makes a record without fields {} rather than null.
template <class Record, class VisitFields>
nlohmann::ordered_json WriteRecord(const Record& record, VisitFields&& visitFields)
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    visitFields(record, [&json](std::string_view key, const auto& field) { WriteField(json, key, field); });
    return json;
}

// Fields are assigned one at a time, so when a later member throws, the earlier ones have already
// changed in the record.
template <class Record, class VisitFields>
void ReadRecord(const nlohmann::json& json, Record& record, VisitFields&& visitFields)
{
    if (!json.is_object()) {
        throw std::invalid_argument("an SMBIOS structure record must be a JSON object");
    }
    visitFields(record, [&json](std::string_view key, auto& field) { ReadField(json, key, field); });
}

} // namespace Norvik::Zodado::Client::SDKs::SmbiosSDK::JsonObjects::Detail
