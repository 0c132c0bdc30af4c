// Reading the reply object of a BIOS WMI command: "returnCode" (0 = carried
// out) and "returnData" (Base64 bytes). A missing or unreadable member throws,
// and so does a read past the end of the data.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper::Detail {

std::int32_t ReturnCodeOf(const nlohmann::json& reply);
std::vector<std::uint8_t> ReturnDataOf(const nlohmann::json& reply);
// Throws std::out_of_range past the end.
std::uint8_t ByteAt(const std::vector<std::uint8_t>& data, std::size_t index);

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper::Detail
