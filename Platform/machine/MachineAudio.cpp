#include "Platform/machine/MachineAudio.h"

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
        if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_string()) {
            throw std::invalid_argument("an audio endpoint is an object with an id");
        }
        MachineAudioEndpoint endpoint;
        endpoint.id = entry["id"].get<std::string>();
        endpoint.name = entry.value("name", std::string());
        endpoint.containerId = entry.value("containerId", std::string());
        endpoint.active = entry.value("active", true);
        endpoints.push_back(std::move(endpoint));
    }
    return endpoints;
}

nlohmann::json MachineAudioToJson(const std::vector<MachineAudioEndpoint>& endpoints)
{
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
