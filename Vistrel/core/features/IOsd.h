// What the shell asks of the on-screen-display plug-in (PluginIds::Osd). Display
// 0 is the product display.
#pragma once

#include <cstdint>
#include <vector>

namespace Lumira {

class IOsd {
public:
    static constexpr std::uint8_t DisplayModeCode = 0xDC;

    virtual ~IOsd() = default;

    // The plug-in's known value; for 0xDC its own display-mode state. True when known.
    virtual bool GetValue(std::uint32_t display, std::uint8_t code, std::uint16_t& minimum, std::uint16_t& maximum,
                          std::uint16_t& current) = 0;
    // Reads the code from the monitor first, then answers as GetValue.
    virtual bool QueryValue(std::uint32_t display, std::uint8_t code, std::uint16_t& minimum, std::uint16_t& maximum,
                            std::uint16_t& current) = 0;
    // Queues the write; the caller does not wait for it.
    virtual bool SetValueAsync(std::uint32_t display, std::uint8_t code, std::uint16_t value) = 0;
    virtual bool SetValue(std::uint32_t display, std::uint8_t code, std::uint16_t value) = 0;
    // Only while ready: re-reads the code from the monitor.
    virtual bool RefreshValue(std::uint32_t display, std::uint8_t code) = 0;
    // 0x62 and 0x8D answer true with no list.
    virtual bool GetSupportedValues(std::uint32_t display, std::uint8_t code, std::vector<std::uint16_t>& values) = 0;
    // Writes 0xDC, reads it back and raises "vcp220" when the plug-in allows it now.
    virtual void ApplyViewMode(std::uint32_t display, std::uint16_t mode) = 0;
    virtual bool SwitchToComputerInput(std::uint32_t display) = 0;
    virtual bool SwitchToExternalInput(std::uint32_t display) = 0;
};

} // namespace Lumira
