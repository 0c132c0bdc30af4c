/*
 * Maps permission values to their names and back, and writes the three permissions as JSON. ToText
 * is the single source of the names: ParsePermission compares against its results, and ToJson
 * writes them. The string setters go through Require, which turns an unknown name into an
 * exception.
 */
#include "Norvik.Analytics/Consent/ProcessingPermissions.h"

#include "Norvik.Analytics/Consent/ConsentJson.h"

#include <cctype>
#include <stdexcept>

namespace Norvik::Analytics::Consent {

std::string_view ToText(ProcessingPermissionValue value)
{
    switch (value) {
    case ProcessingPermissionValue::Accepted: return "Accepted";
    case ProcessingPermissionValue::Rejected: return "Rejected";
    case ProcessingPermissionValue::Unknown: break;
    }
    return "Unknown";
}

std::optional<ProcessingPermissionValue> ParsePermission(std::string_view text)
{
    // A new enum value has to be added to this list as well as to ToText, or its name will not
    // parse.
    for (auto value : {ProcessingPermissionValue::Accepted, ProcessingPermissionValue::Rejected,
                       ProcessingPermissionValue::Unknown}) {
        const std::string_view name = ToText(value);
        // Equal lengths keep text[i] in range below and stop a prefix such as "Accept" from
        // matching.
        if (name.size() != text.size())
            continue;
        bool same = true;
        // The casts matter because std::tolower is undefined for negative char values other than
        // EOF.
        for (std::size_t i = 0; i < name.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(name[i])) == std::tolower(static_cast<unsigned char>(text[i]));
        if (same)
            return value;
    }
    return std::nullopt;
}

namespace {

ProcessingPermissionValue Require(std::string_view text)
{
    const auto value = ParsePermission(text);
    if (!value)
        throw std::invalid_argument("Not a processing permission: " + std::string(text));
    return *value;
}

} // namespace

// Require throws before the assignment, so a rejected text leaves the old value in place.
void ProcessingPermissions::SetMarketingString(std::string_view text) { Marketing = Require(text); }
void ProcessingPermissions::SetSupportString(std::string_view text) { Support = Require(text); }
void ProcessingPermissions::SetProductEnhancementString(std::string_view text) { ProductEnhancement = Require(text); }

std::string ProcessingPermissions::ToJson() const
{
    ConsentJsonWriter writer;
    writer.Add("marketing", ToText(Marketing));
    writer.Add("product_enhancement", ToText(ProductEnhancement));
    writer.Add("support", ToText(Support));
    return writer.Text();
}

} // namespace Norvik::Analytics::Consent
