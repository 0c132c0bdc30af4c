// SMBIOS structure type numbers that callers pass to the reads.
#pragma once

#include <cstdint>

namespace Norvik::Zodado::Client::SDKs::SmbiosSDK::Enums {

enum class SmBiosTypes : std::int32_t {
    TYPE_0 = 0,
    TYPE_1 = 1,
    TYPE_2 = 2,
    TYPE_3 = 3,
    TYPE_4 = 4,
    TYPE_7 = 7,
    TYPE_10 = 10,
    TYPE_11 = 11,
    TYPE_UNKNOWN = 65535,
};

} // namespace Norvik::Zodado::Client::SDKs::SmbiosSDK::Enums
