// Reads the server information text: a JSON object whose member "Version"
// (exact case) holds the service's version; other members are ignored.
#pragma once

#include "Norvik.Zodado.Client/rpc/ServerInfo.h"

#include <nlohmann/json.hpp>

#include <string_view>
#include <type_traits>

namespace Norvik::Zodado::Client {

class ServerInfoConverter {
public:
    static constexpr std::string_view VersionKey = "Version";

    template <class T>
    static constexpr bool CanConvert()
    {
        return std::is_same_v<T, ServerInfo>;
    }
    static constexpr bool CanWrite() { return false; }

    // Throws std::logic_error("WriteJson not implemented").
    static void WriteJson(nlohmann::json& writer, const ServerInfo& value);

    // Throws when the token is not an object, a member holds an object or an
    // array, or "Version" does not hold a version.
    static ServerInfo ReadJson(const nlohmann::json& token);

    // Parses the whole text as one JSON value (throwing for nesting deeper than
    // Platform::MaxJsonNesting), then ReadJson.
    static ServerInfo Deserialize(std::string_view text);
};

} // namespace Norvik::Zodado::Client
