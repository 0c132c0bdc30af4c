// Names shared by the client and the command runner.
#pragma once

#include <string_view>

namespace Norvik::Zodado::Client {

class RpcClientConstants {
public:
    // The reply key read when a caller names none.
    static constexpr std::string_view ResultJsonName = "result";
};

} // namespace Norvik::Zodado::Client
