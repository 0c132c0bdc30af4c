// The plain results of starting and stopping a custom trigger (not status codes).
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace Norvik::Zodado::Client::SDKs::CustomTriggerSDK::Enums {

class BiosEventCustomTriggerResults {
public:
    static constexpr std::int32_t Success = 0;
    static constexpr std::int32_t SameTriggerIdHasAlreadyStartedCustomTrigger = 1;
    static constexpr std::int32_t SpecifiedTriggerIdHasNotStartedCustomTrigger = 2;

    // Texts of the non-success results.
    static const std::map<std::int32_t, std::string>& ResultMessages();
};

} // namespace Norvik::Zodado::Client::SDKs::CustomTriggerSDK::Enums
