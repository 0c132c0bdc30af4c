/*
 * Decodes fixed byte offsets of a 128-byte EDID block into an identifier, a serial number, a model
 * code and chromaticity values. FromBytes makes the zero-padded copy, and the decoders read only
 * that copy, so they need no length checks and may be called in any order.
 */
#include "Vistrel/display/EdidRecord.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace LumiraSDK {

namespace {

// High eight bits at `high`, the two low bits at `shift` of `low`.
double Coordinate(BYTE high, BYTE low, int shift) { return ((high << 2) | ((low >> shift) & 3)) / 1024.0; }

} // namespace

sEDID_V1 sEDID_V1::FromBytes(std::span<const BYTE> received)
{
    sEDID_V1 edid;
    std::copy_n(received.begin(), std::min(received.size(), kSize), edid.bytes.begin());
    return edid;
}

std::string sEDID_V1::GetPnpId() const
{
    const BYTE m0 = bytes[8];
    const BYTE m1 = bytes[9];
    // Each letter is five bits with 1 for A, and OR with 0x40 makes it ASCII: m0 = 0x04 and m1 =
    // 0x43 give 1, 2, 3, so "ABC". The product code is stored low byte first, hence bytes[11]
    // before bytes[10].
    char id[8];
    std::snprintf(id, sizeof id, "%c%c%c%02X%02X", ((m0 >> 2) & 0x1F) | 0x40, (((m0 << 3) | (m1 >> 5)) & 0x1F) | 0x40,
                  (m1 & 0x1F) | 0x40, bytes[11], bytes[10]);
    return id;
}

bool sEDID_V1::GetSerialNumber(std::string& serial) const
{
    for (std::size_t k = 0; k < kDescriptorCount; ++k) {
        const BYTE* d = bytes.data() + kDescriptorOffset + kDescriptorSize * k;
        // Two leading zero bytes mark a text or range descriptor; a detailed timing has its
        // nonzero pixel clock there.
        if (d[0] != 0 || d[1] != 0 || d[3] != 0xFF || d[4] != 0) {
            continue;
        }
        // The 13 data bytes need not hold a terminator: the text is cut at its field.
        const char* text = reinterpret_cast<const char*>(d + 5);
        std::string value(text, strnlen(text, kDescriptorTextSize));
        if (const auto lf = value.find('\n'); lf != std::string::npos) {
            value.resize(lf);
        }
        serial = value;
        return true;
    }
    return false;
}

std::array<char, 6> sEDID_V1::GetModelCode() const
{
    std::array<char, 6> code{};
    std::memcpy(code.data(), bytes.data() + kModelCodeOffset, 5);
    return code;
}

EdidChromaticity sEDID_V1::GetChromaticity() const
{
    const BYTE* e = bytes.data();
    return {Coordinate(e[27], e[25], 6), Coordinate(e[28], e[25], 4), Coordinate(e[29], e[25], 2),
            Coordinate(e[30], e[25], 0), Coordinate(e[31], e[26], 6), Coordinate(e[32], e[26], 4),
            Coordinate(e[33], e[26], 2), Coordinate(e[34], e[26], 0)};
}

} // namespace LumiraSDK
