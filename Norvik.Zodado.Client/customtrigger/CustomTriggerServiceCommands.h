// Command numbers of the service module "CustomTriggerService" (there is no 1).
#pragma once

#include <cstdint>

namespace Norvik::Zodado::Client::SDKs::CustomTriggerSDK::Enums {

enum class CustomTriggerServiceCommands : std::int32_t {
    RaiseCustomEventTrigger = 2,
    StartBiosEventCustomTrigger = 4,
    StopBiosEventCustomTrigger = 8,
    QueryBiosEventData = 16,
    QueryBiosEventId = 32,
    GetTriggerIdInformation = 64,
};

} // namespace Norvik::Zodado::Client::SDKs::CustomTriggerSDK::Enums
