/*
 * Turns raw EDID bytes into text and numbers. The name and serial come from tagged descriptors
 * that FindDescriptor looks up, the rest from fixed positions in the block. The functions keep no
 * state and can be called in any order.
 */
#include "Vistrel/plugins/displays/DisplayEdidTexts.h"

#include "Vistrel/display/PnpVendorNames.h"

#include "Platform/core/Text.h"

#include <cstdio>
#include <cstring>

namespace Lumira::DisplayEdidTexts {

namespace {

// The data bytes of the first descriptor with `tag`; null when there is none.
const BYTE* FindDescriptor(const sEDID_V1& edid, BYTE tag)
{
    for (std::size_t k = 0; k < sEDID_V1::kDescriptorCount; ++k) {
        const BYTE* d = edid.bytes.data() + sEDID_V1::kDescriptorOffset + sEDID_V1::kDescriptorSize * k;
        // A zero pixel clock in the first two bytes sets such a descriptor apart from a detailed
        // timing; byte 3 is then the tag and the data starts at byte 5.
        if (d[0] == 0 && d[1] == 0 && d[4] == 0 && d[3] == tag) {
            return d + 5;
        }
    }
    return nullptr;
}

// Each byte one character, as the narrow text is widened one by one.
std::string Widen(const BYTE* text, std::size_t length)
{
    std::u16string wide;
    for (std::size_t i = 0; i < length; ++i) {
        // Byte 0xE9 becomes U+00E9, which takes two bytes in the UTF-8 result.
        wide.push_back(static_cast<char16_t>(text[i]));
    }
    return Platform::Utf16ToUtf8(wide);
}

} // namespace

std::string ManufacturerCode(const sEDID_V1& edid)
{
    // Three five-bit letters, 1 standing for A, high byte first: bytes 0x04 and 0x43 give 0x0443,
    // which splits into 1, 2 and 3, or "ABC".
    const unsigned value = (static_cast<unsigned>(edid.bytes[8]) << 8) | edid.bytes[9];
    return {static_cast<char>(((value >> 10) & 0x1F) + 0x40), static_cast<char>(((value >> 5) & 0x1F) + 0x40),
            static_cast<char>((value & 0x1F) + 0x40)};
}

std::string ManufacturerName(const std::string& code)
{
    for (const auto& row : PnpVendorNames) {
        // Rows with an empty id are passed over, so an empty code does not pick up such a row's
        // name.
        if (row.id[0] != '\0' && code == row.id) {
            return row.name;
        }
    }
    return code;
}

std::string ModelId(const sEDID_V1& edid) { return edid.GetPnpId(); }

std::string MonitorName(const sEDID_V1& edid)
{
    const BYTE* text = FindDescriptor(edid, 0xFC);
    if (!text) {
        return {};
    }
    std::size_t length = 0;
    while (length < sEDID_V1::kDescriptorTextSize && text[length] != '\n' && text[length] != '\0') {
        ++length;
    }
    return Widen(text, length);
}

std::string SerialText(const sEDID_V1& edid)
{
    const BYTE* text = FindDescriptor(edid, 0xFF);
    if (!text) {
        char digits[9];
        std::snprintf(digits, sizeof digits, "%02X%02X%02X%02X", edid.bytes[12], edid.bytes[13], edid.bytes[14],
                      edid.bytes[15]);
        return digits;
    }
    std::string serial;
    // Unlike in MonitorName, a NUL does not end the text; it becomes a space.
    for (std::size_t i = 0; i < sEDID_V1::kDescriptorTextSize && text[i] != '\n'; ++i) {
        serial.push_back(text[i] >= 0x20 && text[i] <= 0x7F ? static_cast<char>(text[i]) : ' ');
    }
    return serial;
}

std::int32_t DigitalInterface(const sEDID_V1& edid)
{
    const BYTE input = edid.bytes[20];
    // 0x85 gives 5 and 0x80 gives 0, so 0 is still a digital input.
    return (input & 0x80) ? (input & 0x0F) : -1;
}

std::optional<PreferredTiming> PreferredTimingOf(const sEDID_V1& edid)
{
    if ((edid.bytes[24] & 0x02) == 0) {
        return std::nullopt;
    }
    const BYTE* d = edid.bytes.data() + sEDID_V1::kDescriptorOffset;
    // The clock counts units of 10 kHz, and bytes 4 and 7 hold the high four bits of two sizes
    // each. With d[2] = 0x80 and d[4] = 0x71 the width is 128 + 7 * 256 = 1920. A clock of 14850
    // over a total of 2200 by 1125 gives 148500000 / 2475000 = 60 Hz.
    const std::uint32_t clock = d[0] | (static_cast<std::uint32_t>(d[1]) << 8);
    PreferredTiming timing;
    timing.width = d[2] + (d[4] >> 4) * 256;
    const std::int32_t hBlank = d[3] + (d[4] & 0x0F) * 256;
    timing.height = d[5] + (d[7] >> 4) * 256;
    const std::int32_t vBlank = d[6] + (d[7] & 0x0F) * 256;
    const std::int64_t total = static_cast<std::int64_t>(timing.width + hBlank) * (timing.height + vBlank);
    // A zero total would divide by zero: it counts as 60 Hz, as a zero clock does.
    if (clock == 0 || total == 0) {
        timing.refresh = 60;
        return timing;
    }
    const float hz = static_cast<float>(clock) * 10000.0f / static_cast<float>(total) + 0.5f;
    timing.refresh = static_cast<std::int32_t>(hz);
    if (timing.refresh == 59 || timing.refresh == 61) {
        timing.refresh = 60;
    }
    return timing;
}

} // namespace Lumira::DisplayEdidTexts
