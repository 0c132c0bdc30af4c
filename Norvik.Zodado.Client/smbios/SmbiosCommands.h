// Command numbers of the service module "SMBiosService".
#pragma once

#include <cstdint>

namespace Norvik::Zodado::Client::SDKs::SmbiosSDK::Enums {

enum class SmbiosCommands : std::int32_t {
    ReadRawData = 1,
    ReadType = 2,
    ReadString = 3,
    ReadByte = 4,
    ReadWord = 5,
    ReadDWord = 6,
    ReadQWord = 7,
};

} // namespace Norvik::Zodado::Client::SDKs::SmbiosSDK::Enums
