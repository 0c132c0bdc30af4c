// SMBIOS type 11, OEM strings, as the service's JSON names its fields.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Norvik::Zodado::Client::SDKs::SmbiosSDK::JsonObjects {

struct SmbiosType11 {
    std::int32_t Count{};
    std::vector<std::string> Strings;
};

// Members in declaration order; absent texts as null.
void to_json(nlohmann::ordered_json& json, const SmbiosType11& record);
// Absent or null members keep their defaults; a member of the wrong kind throws.
void from_json(const nlohmann::json& json, SmbiosType11& record);

} // namespace Norvik::Zodado::Client::SDKs::SmbiosSDK::JsonObjects
