// The user's three processing permissions as the managed analytics client
// reads and writes them. A permission the service's record leaves out reads
// Unknown, so a record without permissions never grants consent.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Norvik::Analytics::Consent {

enum class ProcessingPermissionValue { Accepted = 0, Rejected = 1, Unknown = 2 };

std::string_view ToText(ProcessingPermissionValue value);
// The three names in any letter case; none otherwise.
std::optional<ProcessingPermissionValue> ParsePermission(std::string_view text);

class ProcessingPermissions {
public:
    ProcessingPermissionValue Marketing = ProcessingPermissionValue::Unknown;
    ProcessingPermissionValue Support = ProcessingPermissionValue::Unknown;
    ProcessingPermissionValue ProductEnhancement = ProcessingPermissionValue::Unknown;

    // Text views; the setters raise std::invalid_argument for other texts.
    std::string MarketingString() const { return std::string(ToText(Marketing)); }
    std::string SupportString() const { return std::string(ToText(Support)); }
    std::string ProductEnhancementString() const { return std::string(ToText(ProductEnhancement)); }
    void SetMarketingString(std::string_view text);
    void SetSupportString(std::string_view text);
    void SetProductEnhancementString(std::string_view text);

    // {"marketing":..,"product_enhancement":..,"support":..}
    std::string ToJson() const;
};

} // namespace Norvik::Analytics::Consent
