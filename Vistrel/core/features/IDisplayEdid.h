// The identity texts the displays plug-in reads from a monitor's EDID base
// block. A block shorter than 128 bytes reads as zero-padded; none is read past.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace Lumira {

class IDisplayEdid {
public:
    virtual ~IDisplayEdid() = default;

    // The serial descriptor's text, else bytes 12-15 as eight hexadecimal digits. True.
    virtual bool GetSerialText(std::span<const std::uint8_t> edid, std::string& text) = 0;
    // The monitor-name descriptor's text (empty without one) and true; an
    // empty block gives an empty text and false.
    virtual bool GetMonitorName(std::span<const std::uint8_t> edid, std::string& text) = 0;
    // Three letters and the product code as four hexadecimal digits. True.
    virtual bool GetModelId(std::span<const std::uint8_t> edid, std::string& text) = 0;
};

} // namespace Lumira
