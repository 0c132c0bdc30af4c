// The codes and texts of the service module "SMBiosService".
#pragma once

#include "Norvik.Zodado.Client/rpc/ErrorTable.h"

#include <cstdint>

namespace Norvik::Zodado::Client::SDKs::SmbiosSDK::Enums {

class SmbiosServiceErrors {
public:
    static constexpr std::int32_t NorvikZirSuccess = 0;
    static constexpr std::int32_t FunctionNotFoundError = 0x20000001;
    static constexpr std::int32_t InternalError = 0x20000002;
    static constexpr std::int32_t ReadRawDataError = 0x20000003;
    static constexpr std::int32_t RequestTypeUnknownError = 0x20000004;
    static constexpr std::int32_t RequestTypeNotSupportError = 0x20000005;
    static constexpr std::int32_t RequestIndexNotSupportError = 0x20000006;
    static constexpr std::int32_t EncodedStringError = 0x20000007;

    // Every code but success, with its text ({0} kept as a placeholder).
    static const Error::ErrorTable& ErrorMessages();
};

} // namespace Norvik::Zodado::Client::SDKs::SmbiosSDK::Enums
