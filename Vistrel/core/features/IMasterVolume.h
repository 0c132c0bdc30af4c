// The volume plug-in (PluginIds::Volume).
#pragma once

#include <cstdint>

namespace Lumira {

// Sets and reads one level and mute state without an endpoint id; reads return the number itself.
class IMasterVolume {
public:
    virtual ~IMasterVolume() = default;

    virtual bool SetMasterVolume(std::int32_t level) = 0;
    virtual std::int32_t GetMasterVolume() = 0;
    virtual bool SetMute(bool mute) = 0;
    virtual std::int32_t GetMute() = 0;
};

} // namespace Lumira
