// Request records of the custom-trigger module. The first two refuse an absent
// or empty trigger id (a ZirClientException, logged as a warning under the
// record's name); the stop request sends it as JSON null instead.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Norvik::Zodado::Client::SDKs::CustomTriggerSDK::JsonObjects {

class CustomTriggerIdRequest {
public:
    explicit CustomTriggerIdRequest(std::optional<std::string> inTriggerId);

    std::optional<std::string> TriggerId;

    std::string ToJson() const;
};

class StartBiosEventCustomTriggerRequest {
public:
    StartBiosEventCustomTriggerRequest(std::optional<std::string> inTriggerId, std::uint32_t inEventId);

    std::optional<std::string> TriggerId;
    std::uint32_t EventId;

    std::string ToJson() const;
};

class StopBiosEventCustomTriggerRequest {
public:
    explicit StopBiosEventCustomTriggerRequest(std::optional<std::string> inTriggerId);

    std::optional<std::string> TriggerId; // absent for an absent or empty id

    std::string ToJson() const;
};

} // namespace Norvik::Zodado::Client::SDKs::CustomTriggerSDK::JsonObjects
