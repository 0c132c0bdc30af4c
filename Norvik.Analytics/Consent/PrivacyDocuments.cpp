/*
 * Converts the three document addresses between JSON and optional strings. FromJson only parses
 * and checks for an object, then leaves the members to FromObject, which ConsentObject also calls
 * for its nested record.
 */
#include "Norvik.Analytics/Consent/PrivacyDocuments.h"

#include "Norvik.Analytics/Consent/ConsentJson.h"
#include "Platform/json/JsonParse.h"

namespace Norvik::Analytics::Consent {

std::optional<PrivacyDocuments> PrivacyDocuments::FromObject(const nlohmann::json& object)
{
    MemberReader reader{object};
    PrivacyDocuments documents;
    documents.PrivacyDocumentURL = reader.Text("privacyurl");
    documents.WarrantyDocumentURL = reader.Text("warrantyurl");
    documents.TelemetryDocumentURL = reader.Text("telemetryurl");
    // A null address reads as absent and keeps ok true, while a number, for example, fails the
    // whole object.
    if (!reader.ok)
        return std::nullopt;
    return documents;
}

std::optional<PrivacyDocuments> PrivacyDocuments::FromJson(std::optional<std::string_view> text)
{
    if (!text || text->empty())
        return std::nullopt;
    const auto parsed = Platform::ParseJsonOrDiscarded(*text);
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    return FromObject(parsed);
}

std::string PrivacyDocuments::ToJson() const
{
    ConsentJsonWriter writer;
    // The writer keeps the order of these calls, so they set the member order of the output.
    writer.Add("privacyurl", PrivacyDocumentURL);
    writer.Add("telemetryurl", TelemetryDocumentURL);
    writer.Add("warrantyurl", WarrantyDocumentURL);
    return writer.Text();
}

} // namespace Norvik::Analytics::Consent
