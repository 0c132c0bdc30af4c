#include "Vistrel/ui/JsonHelper.h"

#include <cstdio>

namespace Lumira {

bool JsonValue::ToString(std::string& out) const
{
    out.clear();
    if (items_.empty()) {
        return false;
    }
    out = "{";
    bool first = true;
    if (!name_.empty()) {
        out += "\"name\":\"" + JsonHelper::Escape(name_) + "\"";
        first = false;
    }
    for (const auto& item : items_) {
        if (!first) {
            out += ",";
        }
        out += item;
        first = false;
    }
    out += "}";
    return true;
}

void JsonValue::AddInt(std::string_view entryName, std::int32_t value)
{
    AddItem("\"" + JsonHelper::Escape(entryName) + "\":" + std::to_string(value));
}

void JsonValue::AddIntList(std::string_view entryName, std::vector<std::int32_t>&& list)
{
    JsonHelper::AddStringList(*this, entryName, list);
    list.clear();
}

namespace JsonHelper {

std::string Escape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    return out;
}

void AddValue(JsonValue& json, std::string_view key, std::string_view text)
{
    if (text.size() >= ValueLimit) {
        text = OverflowText;
    }
    json.AddItem("\"" + Escape(key) + "\":\"" + Escape(text) + "\"");
}

void AddStringList(JsonValue& json, std::string_view key, const std::vector<std::int32_t>& values)
{
    std::string item = "\"" + Escape(key) + "\":[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        item += (i == 0 ? "\"" : ",\"") + std::to_string(values[i]) + "\"";
    }
    json.AddItem(item + "]");
}

} // namespace JsonHelper

std::string MakeNamedValueJson(std::string_view name, std::string_view text)
{
    JsonValue json{std::string(name)};
    JsonHelper::AddValue(json, "value", text);
    std::string out;
    json.ToString(out);
    return out;
}

} // namespace Lumira
