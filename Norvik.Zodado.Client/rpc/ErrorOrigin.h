// Where a service status came from.
#pragma once

#include <cstdint>

namespace Norvik::Zodado::Client::Error {

enum class ErrorOrigin : std::int32_t {
    Unknown = 0,
    NoError = 1,
    System = 2,
    Service = 3,
    ServiceHost = 4,
    Client = 5,
};

} // namespace Norvik::Zodado::Client::Error
