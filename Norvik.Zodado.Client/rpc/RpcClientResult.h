// Status and reply text of one command.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Norvik::Zodado::Client {

struct RpcClientResult {
    std::int32_t Status = 0;
    std::optional<std::string> Message; // the reply text; absent unless Status is 0
};

// Receives each text the service sends while a command runs.
using RpcProgressCallback = std::function<void(const std::string& data)>;

} // namespace Norvik::Zodado::Client
