// SMBIOS type 2, baseboard; the contained handles as one number, as the service's JSON names its fields.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Norvik::Zodado::Client::SDKs::SmbiosSDK::JsonObjects {

struct SmbiosType2 {
    std::int32_t FeatureFlags{};
    std::int32_t ChassisHandle{};
    std::int32_t BoardType{};
    std::int32_t NumberOfContainedObjectHandles{};
    std::int32_t ContainedObjectHandles{};
    std::optional<std::string> Manufacturer;
    std::optional<std::string> Product;
    std::optional<std::string> Version;
    std::optional<std::string> SerialNumber;
    std::optional<std::string> AssetTag;
    std::optional<std::string> LocationInChassis;
};

// Members in declaration order; absent texts as null.
void to_json(nlohmann::ordered_json& json, const SmbiosType2& record);
// Absent or null members keep their defaults; a member of the wrong kind throws.
void from_json(const nlohmann::json& json, SmbiosType2& record);

} // namespace Norvik::Zodado::Client::SDKs::SmbiosSDK::JsonObjects
