// A code table: full 32-bit status to its text. An entry may exist and hold
// no text (the service host's "not ready", for one).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace Norvik::Zodado::Client::Error {

using ErrorTable = std::map<std::int32_t, std::optional<std::string>>;

} // namespace Norvik::Zodado::Client::Error
