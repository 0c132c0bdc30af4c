// The night-mode schedule of the DDC plug-in (PluginIds::Ddc): between a begin and
// an end time of day each qualifying display is switched to its night mode
// (a 0xDC value) and switched back afterwards. Display 0 is the current display.
#pragma once

#include <cstdint>
#include <vector>

namespace Lumira {

class INightModeSchedule {
public:
    virtual ~INightModeSchedule() = default;

    virtual bool IsEnabled() = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool GetBeginTime(std::int32_t& hour, std::int32_t& minute) = 0;
    // Stored and persisted; nothing is re-evaluated until the next poll.
    virtual bool SetBeginTime(std::int32_t hour, std::int32_t minute) = 0;
    virtual bool GetEndTime(std::int32_t& hour, std::int32_t& minute) = 0;
    virtual bool SetEndTime(std::int32_t hour, std::int32_t minute) = 0;
    // 9 when the display has none.
    virtual std::int32_t GetNightMode(std::uint32_t display) = 0;
    // Stored and persisted, not applied now.
    virtual bool SetNightMode(std::uint32_t display, std::int32_t mode) = 0;
    // The 0xDC values 7 to 9 the monitor lists, in its order; the count.
    virtual std::int32_t GetNightModeValues(std::uint32_t display, std::vector<std::int32_t>& values) = 0;
    virtual void Poll() = 0;
    virtual std::int32_t IsDisplayKnown(std::uint32_t display) = 0;
    // The display service set 0xDC: the mode to restore after the night.
    virtual void OnDisplayModeSet(std::uint32_t display, std::int32_t mode) = 0;
    virtual void SetPolling(bool on, std::uint32_t intervalMs) = 0;
};

} // namespace Lumira
