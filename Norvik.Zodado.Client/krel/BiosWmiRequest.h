// The five values of one BIOS WMI command, gathered per call, and the blocking
// run of it on a worker of the task pool.
#pragma once

#include "Norvik.Zodado.Client/krel/CommandVocabulary.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper::Detail {

struct BiosWmiRequest {
    std::int32_t command = 0;
    std::int32_t commandType = 0;
    std::int32_t inputDataSize = 0;
    std::optional<std::vector<std::uint8_t>> inputData;
    std::int32_t returnDataSize = 0;

    static BiosWmiRequest Read(CommandTypes type, InputOutputDataBytes returnSize);
    static BiosWmiRequest Write(CommandTypes type, std::vector<std::uint8_t> input);
};

// Blocks until the reply object arrives; the client's failure is rethrown.
nlohmann::json RunBiosWmiCommand(const BiosWmiRequest& request);

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper::Detail
