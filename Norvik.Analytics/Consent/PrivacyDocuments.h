// The addresses of the privacy documents in the service's consent record.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace Norvik::Analytics::Consent {

class PrivacyDocuments {
public:
    std::optional<std::string> PrivacyDocumentURL;
    std::optional<std::string> WarrantyDocumentURL;
    std::optional<std::string> TelemetryDocumentURL;

    // None when the text is not a JSON object of this shape.
    static std::optional<PrivacyDocuments> FromJson(std::optional<std::string_view> text);
    static std::optional<PrivacyDocuments> FromObject(const nlohmann::json& object);
    // {"privacyurl":..,"telemetryurl":..,"warrantyurl":..}; absent addresses as null.
    std::string ToJson() const;
};

} // namespace Norvik::Analytics::Consent
