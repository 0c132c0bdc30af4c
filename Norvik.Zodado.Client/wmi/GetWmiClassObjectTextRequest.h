// Request of the text of a WMI class object.
#pragma once

#include <optional>
#include <string>

namespace Norvik::Zodado::Client::SDKs::WMISDK::JsonObjects {

class GetWmiClassObjectTextRequest {
public:
    // Throws ZirClientException for an absent or empty class or namespace; an
    // empty filter becomes absent.
    GetWmiClassObjectTextRequest(std::optional<std::string> inWmiClass, std::optional<std::string> inFilter,
                                 std::optional<std::string> inWmiNamespace);

    std::optional<std::string> WmiClass;
    std::optional<std::string> Filter;
    std::optional<std::string> WmiNamespace;

    std::string ToJson() const;
};

} // namespace Norvik::Zodado::Client::SDKs::WMISDK::JsonObjects
