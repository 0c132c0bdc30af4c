// Command numbers of the service module "AmporaService".
#pragma once

#include <cstdint>

namespace Norvik::Zodado::Client::SDKs::AmporaSDK::Enums {

enum class AmporaCommands : std::uint32_t {
    GET_OPST = 1,
    ENABLE_OPST = 2,
    DISABLE_OPST = 3,
    GET_IF_SYSTEM_SUPPORTS_OLED = 4,
    ENABLE_ED = 5,
    DISABLE_ED = 6,
    GET_OLED_FROM_REGISTRY = 7,
    GET_IF_SYSTEM_SUPPORTS_OPST = 8,
    SET_ELP = 9,
};

} // namespace Norvik::Zodado::Client::SDKs::AmporaSDK::Enums
