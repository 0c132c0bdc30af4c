// The user's consent record as the managed analytics client reads it.
#pragma once

#include "Norvik.Analytics/Consent/PrivacyDocuments.h"
#include "Norvik.Analytics/Consent/ProcessingPermissions.h"
#include "Platform/winrt/LocalDateTime.h"

#include <optional>
#include <string>
#include <string_view>

namespace Norvik::Analytics::Consent {

class ConsentObject {
public:
    // "yyyyMMddTHHmmssZ", a UTC time.
    static constexpr std::string_view DateTimeFormatString = "yyyyMMddTHHmmssZ";

    std::optional<std::string> DeviceSerialNumber;
    Platform::LocalDateTime Timestamp; // UTC calendar fields; the smallest date when absent
    std::optional<std::string> CountryCode;
    bool ProcessData = false;
    bool Managed = false;
    std::optional<std::string> Tenant;
    std::optional<std::string> ConsentSource;
    std::optional<Consent::PrivacyDocuments> PrivacyDocuments;
    std::optional<Consent::ProcessingPermissions> ProcessingPermissions;

    // None when the text is missing, not an object, or holds a member of the
    // wrong type, a timestamp of another form or an unknown permission text.
    static std::optional<ConsentObject> FromJson(std::optional<std::string_view> text);
};

} // namespace Norvik::Analytics::Consent
