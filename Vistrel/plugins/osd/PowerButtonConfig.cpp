/*
 * Converts the recorded power-button values to XML text and back. Each setting is a top-level
 * power_button element whose key and value children carry their content in an attribute named
 * value; both functions must agree on these names.
 */
#include "Vistrel/plugins/osd/PowerButtonConfig.h"

#include "Platform/xml/XmlNesting.h"

#include <pugixml.hpp>

#include <charconv>
#include <cstring>
#include <sstream>

namespace Lumira {

namespace {

std::optional<std::int32_t> Decimal(const char* text)
{
    std::int32_t value = 0;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, value);
    // The whole text must be one number that fits 32 bits. "12a", " 5", "+5" and an empty string
    // are all refused.
    if (error != std::errc{} || stop != end || stop == text) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<PowerButtonSettings> ParsePowerButtonConfig(std::string_view text)
{
    pugi::xml_document document;
    if (!document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_auto) ||
        !Platform::XmlNestingWithin(document)) {
        return std::nullopt;
    }
    PowerButtonSettings settings;
    for (pugi::xml_node entry : document.children("power_button")) {
        // pugixml answers an absent child or attribute with an empty string, so an incomplete
        // entry fails the test below and is skipped without spoiling the others. For a repeated
        // key the last entry wins.
        const std::string key = entry.child("key").attribute("value").value();
        const auto value = Decimal(entry.child("value").attribute("value").value());
        if (!key.empty() && value) {
            settings[key] = *value;
        }
    }
    return settings;
}

std::string FormatPowerButtonConfig(const PowerButtonSettings& settings)
{
    pugi::xml_document document;
    for (const auto& [key, value] : settings) {
        pugi::xml_node entry = document.append_child("power_button");
        entry.append_child("key").append_attribute("value") = key.c_str();
        entry.append_child("value").append_attribute("value") = std::to_string(value).c_str();
    }
    std::ostringstream text;
    document.save(text, "\t", pugi::format_default, pugi::encoding_utf8);
    return text.str();
}

} // namespace Lumira
