// The volume plug-in's devices addressed by display (PluginIds::Volume): a monitor's
// speakers are the audio endpoint in the monitor's device container.
#pragma once

#include <cstdint>

namespace Lumira {

class IDisplayVolume {
public:
    virtual ~IDisplayVolume() = default;

    // 0 when the default endpoint is no display's.
    virtual std::uint32_t GetDefaultDisplay() = 0;
    virtual bool SetDefaultDisplay(std::uint32_t display) = 0;
    virtual bool SetDisplayVolume(std::uint32_t display, std::int32_t percent) = 0;
    virtual bool SetDisplayMute(std::uint32_t display, bool mute) = 0;
    virtual std::int32_t GetDisplayVolume(std::uint32_t display) = 0;
    virtual bool GetDisplayMute(std::uint32_t display) = 0;
};

} // namespace Lumira
