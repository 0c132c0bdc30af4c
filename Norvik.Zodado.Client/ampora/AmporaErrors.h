// The codes and texts of the service module "AmporaService".
#pragma once

#include "Norvik.Zodado.Client/rpc/ErrorTable.h"

#include <cstdint>

namespace Norvik::Zodado::Client::SDKs::AmporaSDK::Enums {

class AmporaErrors {
public:
    static constexpr std::int32_t NorvikZirSuccess = 0;
    static constexpr std::int32_t FUNCTION_NOT_FOUND = 0x20000001;
    static constexpr std::int32_t ERROR_AMPORA_INTERNAL_SERVER_ERROR = 0x20000002;
    static constexpr std::int32_t FAILED_TO_PARSE_JSON_ERROR = 0x20000003;
    static constexpr std::int32_t OLED_REGISTRY_ERROR = 0x20000004;
    static constexpr std::int32_t OLED_INTERNAL_ERROR = 0x20000005;
    static constexpr std::int32_t COMMAND_FAILURE = 0x20000006;

    // Every code but success, with its text (the code's own name).
    static const Error::ErrorTable& ErrorMessages();
};

} // namespace Norvik::Zodado::Client::SDKs::AmporaSDK::Enums
