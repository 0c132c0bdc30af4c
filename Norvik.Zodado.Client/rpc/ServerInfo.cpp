/*
 * Builds the server information from a version text and refuses text that does not parse, so an
 * object made this way holds a version.
 */
#include "Norvik.Zodado.Client/rpc/ServerInfo.h"

#include <stdexcept>
#include <string>

namespace Norvik::Zodado::Client {

ServerInfo::ServerInfo(std::string_view versionText)
{
    ServerVersion = VersionNumber::TryParse(versionText);
    if (!ServerVersion) {
        throw std::invalid_argument("'" + std::string(versionText) + "' is not a version");
    }
}

} // namespace Norvik::Zodado::Client
