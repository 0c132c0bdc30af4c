// What the service reports about itself when a connection opens.
#pragma once

#include "Norvik.Zodado.Client/rpc/VersionNumber.h"

#include <optional>
#include <string_view>

namespace Norvik::Zodado::Client {

class ServerInfo {
public:
    ServerInfo() = default;
    // Throws std::invalid_argument when the text is not a version.
    explicit ServerInfo(std::string_view versionText);

    std::optional<VersionNumber> ServerVersion;
};

} // namespace Norvik::Zodado::Client
