// The simulated machine's audio render endpoints, kept under "audioEndpoints"
// in machine.json:
//   [{"id": "{0.0.0.00000000}.{...}", "name": "Speakers", "containerId": "{...}",
//     "active": true}]
// A monitor with speakers shares its device container id with its endpoint.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace Platform {

struct MachineAudioEndpoint {
    std::string id;
    std::string name;        // the friendly name
    std::string containerId; // braced GUID text
    bool active = true;

    friend bool operator==(const MachineAudioEndpoint&, const MachineAudioEndpoint&) = default;
};

// Throws std::invalid_argument for an entry that is not an object or has no id.
std::vector<MachineAudioEndpoint> MachineAudioFromJson(const nlohmann::json& json);
nlohmann::json MachineAudioToJson(const std::vector<MachineAudioEndpoint>& endpoints);

} // namespace Platform
