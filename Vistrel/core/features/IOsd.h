// What the shell asks of the on-screen-display plug-in (plug-in 11). Display
// 0 is the product display.
#pragma once

#include <cstdint>

namespace Lumira {

class IOsd {
public:
    static constexpr std::uint8_t DisplayModeCode = 0xDC;

    virtual ~IOsd() = default;

    // For 0xDC `current` is the display mode; true when it is known.
    virtual bool QueryValue(std::uint32_t display, std::uint8_t code, std::uint16_t& type, std::uint16_t& maximum,
                            std::uint16_t& current) = 0;
    virtual bool SetValue(std::uint32_t display, std::uint8_t code, std::uint16_t value) = 0;
    virtual bool SwitchToComputerInput(std::uint32_t display) = 0;
    virtual bool SwitchToExternalInput(std::uint32_t display) = 0;
};

} // namespace Lumira
