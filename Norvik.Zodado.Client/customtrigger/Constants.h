// JSON keys of the custom-trigger module's request records.
#pragma once

#include <string_view>

namespace Norvik::Zodado::Client::SDKs::CustomTriggerSDK {

class Constants {
public:
    static constexpr std::string_view triggerIdJsonName = "triggerId";
    static constexpr std::string_view eventIdJsonName = "eventId";
    static constexpr std::string_view clientIdJsonName = "clientId";
};

} // namespace Norvik::Zodado::Client::SDKs::CustomTriggerSDK
