/*
 * Turns the text of a consent record into a ConsentObject, or into none if any part of it is
 * malformed. FromJson parses the text, reads the flat members through one MemberReader, and passes
 * the two nested objects to PrivacyDocuments::FromObject and ReadPermissions. Bad timestamps and
 * nested objects end the read at once, while wrong member types gather in the reader's ok flag,
 * which is tested last.
 */
#include "Norvik.Analytics/Consent/ConsentObject.h"

#include "Norvik.Analytics/Consent/ConsentJson.h"
#include "Platform/json/JsonParse.h"
#include "Platform/json/JsonRead.h"

namespace Norvik::Analytics::Consent {

namespace {

std::optional<Platform::LocalDateTime> ParseTimestamp(std::string_view text)
{
    // The length check comes first, so the fixed indexes here and in the loop below stay in range.
    if (text.size() != 16 || text[8] != 'T' || text[15] != 'Z')
        return std::nullopt;
    int fields[6] = {};
    const int widths[6] = {4, 2, 2, 2, 2, 2};
    // Offsets skip the "T" at index 8: "20240305T101530Z" gives 2024, 3, 5, 10, 15, 30.
    const std::size_t starts[6] = {0, 4, 6, 9, 11, 13};
    for (int f = 0; f < 6; ++f) {
        for (int i = 0; i < widths[f]; ++i) {
            const char c = text[starts[f] + i];
            if (c < '0' || c > '9')
                return std::nullopt;
            fields[f] = fields[f] * 10 + (c - '0');
        }
    }
    Platform::LocalDateTime time{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]};
    // Digits alone still allow a month of 13, so the calendar check follows.
    if (!time.IsValid())
        return std::nullopt;
    return time;
}

// Absent permissions read Unknown; a text other than the three names fails.
std::optional<ProcessingPermissions> ReadPermissions(const nlohmann::json& object)
{
    ProcessingPermissions permissions;
    const struct {
        const char* name;
        ProcessingPermissionValue* target;
    } members[] = {
        {"marketing", &permissions.Marketing},
        {"support", &permissions.Support},
        {"product_enhancement", &permissions.ProductEnhancement},
    };
    // Only a missing member keeps its Unknown default. A null is not skipped here, unlike in
    // MemberReader::Object.
    for (const auto& member : members) {
        auto it = object.find(member.name);
        if (it == object.end())
            continue;
        const auto text = ::Platform::JsonAs<std::string>(*it);
        if (!text)
            return std::nullopt;
        const auto value = ParsePermission(*text);
        if (!value)
            return std::nullopt;
        *member.target = *value;
    }
    return permissions;
}

} // namespace

std::optional<ConsentObject> ConsentObject::FromJson(std::optional<std::string_view> text)
{
    if (!text || text->empty())
        return std::nullopt;
    const auto parsed = Platform::ParseJsonOrDiscarded(*text);
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;

    // The reader holds a reference to parsed, so parsed has to outlive it.
    MemberReader reader{parsed};
    ConsentObject consent;
    consent.DeviceSerialNumber = reader.Text("device_serial_number");
    consent.CountryCode = reader.Text("country_code");
    consent.Tenant = reader.Text("tenant");
    consent.ConsentSource = reader.Text("consent_source");
    // A missing flag and one of the wrong type both become false here; only reader.ok tells them
    // apart.
    consent.ProcessData = reader.Boolean("process_data").value_or(false);
    consent.Managed = reader.Boolean("managed").value_or(false);
    // Passing false makes a null timestamp a type error instead of an absent one.
    if (const auto timestamp = reader.Text("timestamp", false)) {
        const auto time = ParseTimestamp(*timestamp);
        if (!time)
            return std::nullopt;
        consent.Timestamp = *time;
    }
    if (const auto* documents = reader.Object("privacy_documents")) {
        consent.PrivacyDocuments = PrivacyDocuments::FromObject(*documents);
        if (!consent.PrivacyDocuments)
            return std::nullopt;
    }
    if (const auto* permissions = reader.Object("processing_permissions")) {
        consent.ProcessingPermissions = ReadPermissions(*permissions);
        if (!consent.ProcessingPermissions)
            return std::nullopt;
    }
    // Has to follow the last read: a wrongly typed nested object came back as a null pointer, just
    // like an absent one, and only this test rejects it.
    if (!reader.ok)
        return std::nullopt;
    return consent;
}

} // namespace Norvik::Analytics::Consent
