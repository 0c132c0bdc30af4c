// Command numbers of the service module "WMIService"; each is a single bit.
#pragma once

#include <cstdint>

namespace Norvik::Zodado::Client::SDKs::WMISDK::Enums {

enum class WMIServiceCommands : std::int32_t {
    ExecuteBiosWmiCommand = 2,
    RegisterBiosWmiEventNotification = 4,
    UnregisterBiosWmiEventNotification = 8,
    GetWmiPropertyValue = 16,
    GetWmiPropertyMultiValues = 32,
    SetBiosSetting = 64,
    SetBiosSystemDefaults = 128,
    GetWmiClassObjectText = 256,
};

} // namespace Norvik::Zodado::Client::SDKs::WMISDK::Enums
