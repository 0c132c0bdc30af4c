/*
 * Reads the list of audio endpoints out of parsed JSON and writes it back in the same order.
 */
#include "Platform/machine/MachineAudio.h"

#include "Platform/json/JsonRead.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace Platform {

std::vector<MachineAudioEndpoint> MachineAudioFromJson(const nlohmann::json& json)
{
    if (!json.is_array()) {
        throw std::invalid_argument("audioEndpoints is a list");
    }
    std::vector<MachineAudioEndpoint> endpoints;
    for (const auto& entry : json) {
        // One entry without an id fails the whole list, so the caller gets either every endpoint
        // or an exception.
        auto id = JsonMemberAs<std::string>(entry, "id");
        if (!id) {
            throw std::invalid_argument("an audio endpoint is an object with an id");
        }
        MachineAudioEndpoint endpoint;
        endpoint.id = std::move(*id);
        // An id alone is enough: the rest falls back to empty texts and an active endpoint.
        endpoint.name = ReadJsonMember<std::string>(entry, "name", "");
        endpoint.containerId = ReadJsonMember<std::string>(entry, "containerId", "");
        endpoint.active = ReadJsonMember<bool>(entry, "active", true);
        endpoints.push_back(std::move(endpoint));
    }
    return endpoints;
}

nlohmann::json MachineAudioToJson(const std::vector<MachineAudioEndpoint>& endpoints)
{
    // Started as an array because a default json is null: an empty list must come out as [], which
    // the reader's is_array check accepts.
    nlohmann::json list = nlohmann::json::array();
    for (const auto& endpoint : endpoints) {
        list.push_back({{"id", endpoint.id},
                        {"name", endpoint.name},
                        {"containerId", endpoint.containerId},
                        {"active", endpoint.active}});
    }
    return list;
}

} // namespace Platform
