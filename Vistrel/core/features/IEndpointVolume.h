// The audio endpoints of the volume plug-in (PluginIds::Volume).
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace Lumira {

// Lists audio endpoints, reads or selects the master one, and sets or reads level and mute by
// endpoint id. The level and mute reads return the number itself, not a success flag with an
// output.
class IEndpointVolume {
public:
    virtual ~IEndpointVolume() = default;

    virtual bool GetEndpoints(std::map<std::string, std::string>& endpoints) = 0;
    virtual bool GetMasterEndpoint(std::string& id) = 0;
    virtual bool SelectMasterEndpoint(const std::string& id) = 0;
    virtual bool SetEndpointVolume(const std::string& id, std::int32_t level) = 0;
    virtual bool SetEndpointMute(const std::string& id, bool mute) = 0;
    virtual std::int32_t GetEndpointVolume(const std::string& id) = 0;
    virtual std::int32_t GetEndpointMute(const std::string& id) = 0;
};

} // namespace Lumira
