// SMBIOS type 4, processor information, as the service's JSON names its fields.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Norvik::Zodado::Client::SDKs::SmbiosSDK::JsonObjects {

struct SmbiosType4 {
    std::uint8_t ProcessorType{};
    std::uint8_t ProcessorFamily{};
    std::int32_t ProcessorID1{};
    std::int32_t ProcessorID2{};
    std::uint8_t Voltage{};
    std::int32_t ExternalClock{};
    std::int32_t MaxSpeed{};
    std::int32_t CurrentSpeed{};
    std::uint8_t Status{};
    std::uint8_t ProcessorUpgrade{};
    std::int32_t L1CacheHandle{};
    std::int32_t L2CacheHandle{};
    std::int32_t L3CacheHandle{};
    std::uint8_t CoreCount{};
    std::uint8_t CoreEnable{};
    std::uint8_t ThreadCount{};
    std::int32_t ProcessorCharacteristics{};
    std::optional<std::string> SocketDesignation;
    std::optional<std::string> ProcessorManufacturer;
    std::optional<std::string> ProcessorVersion;
    std::optional<std::string> SerialNumber;
    std::optional<std::string> AssetTag;
    std::optional<std::string> PartNumber;
};

// Members in declaration order; absent texts as null.
void to_json(nlohmann::ordered_json& json, const SmbiosType4& record);
// Absent or null members keep their defaults; a member of the wrong kind throws.
void from_json(const nlohmann::json& json, SmbiosType4& record);

} // namespace Norvik::Zodado::Client::SDKs::SmbiosSDK::JsonObjects
