// The texts of one BIOS WMI command as the WMI client writes its request and
// the service writes its reply, built apart from the client to check it.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Norvik::Zodado::Client::Testing {

using Bytes = std::vector<std::uint8_t>;

std::string BiosWmiRequest(int command, int type, int inputSize, std::optional<Bytes> input, int returnSize);

// A service reply whose result is `result`.
std::string ResultReply(const nlohmann::json& result);

std::string BiosWmiReply(int returnCode, const Bytes& data = {});

} // namespace Norvik::Zodado::Client::Testing
