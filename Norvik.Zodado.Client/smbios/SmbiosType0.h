// SMBIOS type 0, BIOS information, as the service's JSON names its fields.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Norvik::Zodado::Client::SDKs::SmbiosSDK::JsonObjects {

struct SmbiosType0 {
    std::int32_t BiosStartingAddressSegment{};
    std::int32_t RomSize{};
    std::int32_t BiosCharacteristics1{};
    std::int32_t BiosCharacteristics2{};
    std::int32_t wBiosCharacteristicsExtensionBytes{};
    std::int32_t SystemBIOSMajorRelease{};
    std::int32_t SystemBIOSMinorRelease{};
    std::int32_t EmbeddedContollerMajorRelease{};
    std::int32_t EmbeddedContollerMinorRelease{};
    std::optional<std::string> Vendor;
    std::optional<std::string> BiosVersion;
    std::optional<std::string> BiosReleaseDate;
};

// Members in declaration order; absent texts as null.
void to_json(nlohmann::ordered_json& json, const SmbiosType0& record);
// Absent or null members keep their defaults; a member of the wrong kind throws.
void from_json(const nlohmann::json& json, SmbiosType0& record);

} // namespace Norvik::Zodado::Client::SDKs::SmbiosSDK::JsonObjects
