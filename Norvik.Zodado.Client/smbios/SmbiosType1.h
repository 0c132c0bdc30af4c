// SMBIOS type 1, system information; the UUID in four 32-bit parts, as the service's JSON names its fields.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Norvik::Zodado::Client::SDKs::SmbiosSDK::JsonObjects {

struct SmbiosType1 {
    std::int32_t UUID1{};
    std::int32_t UUID2{};
    std::int32_t UUID3{};
    std::int32_t UUID4{};
    std::int32_t WakeupType{};
    std::optional<std::string> Manufacturer;
    std::optional<std::string> ProductName;
    std::optional<std::string> Version;
    std::optional<std::string> SerialNumber;
    std::optional<std::string> SkuNumber;
    std::optional<std::string> Family;
};

// Members in declaration order; absent texts as null.
void to_json(nlohmann::ordered_json& json, const SmbiosType1& record);
// Absent or null members keep their defaults; a member of the wrong kind throws.
void from_json(const nlohmann::json& json, SmbiosType1& record);

} // namespace Norvik::Zodado::Client::SDKs::SmbiosSDK::JsonObjects
