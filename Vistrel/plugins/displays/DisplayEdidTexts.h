// What the displays plug-in reads from a monitor's EDID base block: the
// identity texts of a display record, its digital interface and its preferred
// timing. Every reader works on the 128-byte block held zero-padded, so a
// short or damaged EDID never makes a read past it.
#pragma once

#include "Vistrel/display/EdidRecord.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace Lumira::DisplayEdidTexts {

using LumiraSDK::sEDID_V1;

// Three letters from bytes 8 and 9.
std::string ManufacturerCode(const sEDID_V1& edid);
// The vendor's name for the code, or the code itself.
std::string ManufacturerName(const std::string& code);
// The code and bytes 11 and 10 as hexadecimal, e.g. "NVK4E21".
std::string ModelId(const sEDID_V1& edid);
// The first monitor-name descriptor, at most 13 characters, cut at a line
// feed or NUL; empty without one.
std::string MonitorName(const sEDID_V1& edid);
// The first serial descriptor, at most 13 characters, cut at a line feed, any
// byte outside 0x20-0x7F a space; without one bytes 12-15 as "%02X%02X%02X%02X".
std::string SerialText(const sEDID_V1& edid);
// Byte 20's interface bits when it says digital, else -1.
std::int32_t DigitalInterface(const sEDID_V1& edid);

struct PreferredTiming {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t refresh = 0;
};
// The first detailed timing when byte 24 marks it preferred; the refresh
// rounded to whole hertz, 59 and 61 as 60, and 60 when the clock or the total
// size is 0.
std::optional<PreferredTiming> PreferredTimingOf(const sEDID_V1& edid);

} // namespace Lumira::DisplayEdidTexts
