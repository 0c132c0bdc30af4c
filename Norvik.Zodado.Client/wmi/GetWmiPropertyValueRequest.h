// Request of a property read: the property of the object that the filter selects
// in a WMI class and namespace. The multi-value read sends the same record.
#pragma once

#include <optional>
#include <string>

namespace Norvik::Zodado::Client::SDKs::WMISDK::JsonObjects {

class GetWmiPropertyValueRequest {
public:
    // Throws ZirClientException for an absent or empty property, class or
    // namespace; an empty filter becomes absent.
    GetWmiPropertyValueRequest(std::optional<std::string> inProperty, std::optional<std::string> inWmiClass,
                               std::optional<std::string> inFilter, std::optional<std::string> inWmiNamespace);

    std::optional<std::string> Property;
    std::optional<std::string> WmiClass;
    std::optional<std::string> Filter;
    std::optional<std::string> WmiNamespace;

    std::string ToJson() const;
};

} // namespace Norvik::Zodado::Client::SDKs::WMISDK::JsonObjects
