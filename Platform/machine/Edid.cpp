/*
 * Builds a 128-byte EDID block from plain fields and reads a monitor's identity back out of such a
 * block. BuildEdid fills the fixed part, lets helpers write the four 18-byte descriptors, and
 * computes the checksum last because it covers all bytes before it. ReadEdidIdentity decodes a
 * block only after IsValidEdidBlock accepts its header and sum. Sizes, rates and dates out of
 * range are clamped to what their bits can hold, not refused.
 */
#include "Platform/machine/Edid.h"

#include <algorithm>
#include <cmath>

namespace Platform {

namespace {

constexpr std::uint8_t kHeader[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
constexpr std::size_t kDescriptorOffsets[4] = {54, 72, 90, 108};

// Packs three letters into 15 bits, five for each, with A as 1 and the first letter on top. A
// missing character or one outside A to Z counts as A. ABC goes through 1 and 34 to 1091, which is
// 0x0443.
std::uint16_t PackPnpId(const std::string& id)
{
    std::uint16_t packed = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        const char c = i < id.size() ? id[i] : 'A';
        const int letter = (c >= 'A' && c <= 'Z') ? c - 'A' + 1 : 1;
        packed = static_cast<std::uint16_t>((packed << 5) | letter);
    }
    return packed;
}

int Clamp(int value, int low, int high) { return std::min(std::max(value, low), high); }

// Reduced-blanking timing: fixed horizontal blank, at least 460 us of vertical blank.
void WriteDetailedTiming(std::uint8_t* d, const EdidFields& f)
{
    const int hActive = Clamp(f.widthPx, 1, 4095);
    const int vActive = Clamp(f.heightPx, 1, 4095);
    const int refresh = Clamp(f.refreshHz, 1, 240);
    const int hBlank = 160, hFront = 48, hSync = 32;
    // With 460 us of each frame blank, the active lines fill only this fraction of it. For 1200
    // lines at 60 Hz it is 0.9724, which gives 1235 lines in total, 35 of them blank.
    const double vFraction = 1.0 - 460e-6 * refresh;
    const int vTotal = static_cast<int>(std::ceil(vActive / (vFraction > 0.5 ? vFraction : 0.5)));
    const int vBlank = Clamp(vTotal - vActive, 8, 4095);
    const int vFront = 3, vSync = 6;
    // In units of 10 kHz: 1920 x 1200 at 60 Hz gives 2080 * 1235 * 60 / 10000 = 15412.8, stored as
    // 15413. The cast comes first because the product can exceed an int.
    const double clock = static_cast<double>(hActive + hBlank) * (vActive + vBlank) * refresh / 10000.0;
    const int clock10k = Clamp(static_cast<int>(std::lround(clock)), 1, 65535);
    const int hMm = Clamp(f.widthCm * 10, 0, 4095);
    const int vMm = Clamp(f.heightCm * 10, 0, 4095);

    d[0] = static_cast<std::uint8_t>(clock10k & 0xFF);
    d[1] = static_cast<std::uint8_t>(clock10k >> 8);
    d[2] = static_cast<std::uint8_t>(hActive & 0xFF);
    d[3] = static_cast<std::uint8_t>(hBlank & 0xFF);
    // Each 12-bit number keeps its low eight bits in a byte of its own, and two numbers share a
    // byte for their upper four. 1920 is 0x780, so d[2] holds 0x80 and the high half of d[4] holds
    // 7.
    d[4] = static_cast<std::uint8_t>(((hActive >> 8) << 4) | (hBlank >> 8));
    d[5] = static_cast<std::uint8_t>(vActive & 0xFF);
    d[6] = static_cast<std::uint8_t>(vBlank & 0xFF);
    d[7] = static_cast<std::uint8_t>(((vActive >> 8) << 4) | (vBlank >> 8));
    d[8] = static_cast<std::uint8_t>(hFront & 0xFF);
    d[9] = static_cast<std::uint8_t>(hSync & 0xFF);
    d[10] = static_cast<std::uint8_t>(((vFront & 0x0F) << 4) | (vSync & 0x0F));
    // Holds the upper two bits of the four sync numbers, which are all 0 for the constants above.
    d[11] = static_cast<std::uint8_t>(((hFront >> 8) << 6) | ((hSync >> 8) << 4) | ((vFront >> 4) << 2) | (vSync >> 4));
    d[12] = static_cast<std::uint8_t>(hMm & 0xFF);
    d[13] = static_cast<std::uint8_t>(vMm & 0xFF);
    d[14] = static_cast<std::uint8_t>(((hMm >> 8) << 4) | (vMm >> 8));
    d[15] = 0;
    d[16] = 0;
    d[17] = 0x1A; // digital separate sync
}

// Relies on a zeroed buffer: d[0] and d[1] stay 0, which tells a reader that this is no timing.
// Text past 13 bytes is cut. A shorter one ends in a newline and is padded with spaces; 12 bytes
// leave room for the newline alone, 13 for neither.
void WriteTextDescriptor(std::uint8_t* d, std::uint8_t tag, const std::string& text)
{
    d[3] = tag;
    std::size_t i = 0;
    for (; i < 13 && i < text.size(); ++i) {
        d[5 + i] = static_cast<std::uint8_t>(text[i]);
    }
    if (i < 13) {
        d[5 + i++] = 0x0A;
    }
    for (; i < 13; ++i) {
        d[5 + i] = 0x20;
    }
}

void WriteRangeLimits(std::uint8_t* d, const EdidFields& f)
{
    d[3] = 0xFD;
    d[5] = 48;                                                      // min vertical Hz
    // The lower bound of 48 keeps the maximum from falling below the minimum written just before.
    d[6] = static_cast<std::uint8_t>(Clamp(f.refreshHz, 48, 255));  // max vertical Hz
    d[7] = 30;                                                      // min horizontal kHz
    d[8] = 160;                                                     // max horizontal kHz
    d[9] = 70;                                                      // max pixel clock / 10 MHz
    d[10] = 0x01;                                                   // range limits only
    d[11] = 0x0A;
    for (int i = 12; i < 18; ++i) {
        d[i] = 0x20;
    }
}

void WriteChromaticity(std::uint8_t* e)
{
    // sRGB primaries and D65 white, 10-bit fractions.
    const int v[8] = {655, 338, 307, 614, 154, 61, 320, 337};
    // Each value is its fraction times 1024, so 0.64 becomes 655. The lowest two bits of four
    // values share a byte and the upper eight get their own: 655 puts 3 at the top of e[25] and
    // 163 in e[27].
    e[25] = static_cast<std::uint8_t>(((v[0] & 3) << 6) | ((v[1] & 3) << 4) | ((v[2] & 3) << 2) | (v[3] & 3));
    e[26] = static_cast<std::uint8_t>(((v[4] & 3) << 6) | ((v[5] & 3) << 4) | ((v[6] & 3) << 2) | (v[7] & 3));
    for (int i = 0; i < 8; ++i) {
        e[27 + i] = static_cast<std::uint8_t>(v[i] >> 2);
    }
}

} // namespace

std::vector<std::uint8_t> BuildEdid(const EdidFields& f)
{
    std::vector<std::uint8_t> e(kEdidBlockSize, 0);
    std::copy(std::begin(kHeader), std::end(kHeader), e.begin());
    const std::uint16_t pnp = PackPnpId(f.pnpId);
    // The packed letters are stored high byte first, unlike the product code and serial number
    // after them.
    e[8] = static_cast<std::uint8_t>(pnp >> 8);
    e[9] = static_cast<std::uint8_t>(pnp & 0xFF);
    e[10] = static_cast<std::uint8_t>(f.productCode & 0xFF);
    e[11] = static_cast<std::uint8_t>(f.productCode >> 8);
    for (int i = 0; i < 4; ++i) {
        e[12 + i] = static_cast<std::uint8_t>(f.serialNumber >> (8 * i));
    }
    e[16] = static_cast<std::uint8_t>(Clamp(f.week, 0, 54));
    // Counted from 1990, so one byte reaches 2245; an earlier year is stored as 1990.
    e[17] = static_cast<std::uint8_t>(Clamp(f.year - 1990, 0, 255));
    e[18] = 1;
    e[19] = 4;
    e[20] = 0xA5; // digital, 8 bits per colour, DisplayPort
    e[21] = static_cast<std::uint8_t>(Clamp(f.widthCm, 0, 255));
    e[22] = static_cast<std::uint8_t>(Clamp(f.heightCm, 0, 255));
    e[23] = 120;  // gamma 2.2
    e[24] = 0x06; // sRGB default, preferred timing is native
    WriteChromaticity(e.data());
    for (int i = 38; i < 54; ++i) {
        e[i] = 0x01; // no standard timings
    }
    WriteDetailedTiming(&e[kDescriptorOffsets[0]], f);
    WriteRangeLimits(&e[kDescriptorOffsets[1]], f);
    WriteTextDescriptor(&e[kDescriptorOffsets[2]], 0xFC, f.model);
    WriteTextDescriptor(&e[kDescriptorOffsets[3]], 0xFF, std::to_string(f.serialNumber));
    e[126] = 0;
    unsigned sum = 0;
    for (std::size_t i = 0; i < kEdidBlockSize - 1; ++i) {
        sum += e[i];
    }
    // Makes all 128 bytes add up to a multiple of 256: a sum of 1000 leaves 232 and needs 24. The
    // outer modulo turns 256 into 0 when the sum already is a multiple.
    e[127] = static_cast<std::uint8_t>((256 - sum % 256) % 256);
    return e;
}

bool IsValidEdidBlock(std::span<const std::uint8_t> edid)
{
    // The size is tested first because std::equal reads eight bytes without checking the span's
    // end. Longer input is accepted, but only its first block is summed.
    if (edid.size() < kEdidBlockSize || !std::equal(std::begin(kHeader), std::end(kHeader), edid.begin())) {
        return false;
    }
    unsigned sum = 0;
    for (std::size_t i = 0; i < kEdidBlockSize; ++i) {
        sum += edid[i];
    }
    return sum % 256 == 0;
}

std::optional<EdidIdentity> ReadEdidIdentity(std::span<const std::uint8_t> e)
{
    if (!IsValidEdidBlock(e)) {
        return std::nullopt;
    }
    EdidIdentity id;
    const unsigned pnp = (static_cast<unsigned>(e[8]) << 8) | e[9];
    // Undoes PackPnpId, taking the top five bits first, with 1 giving A.
    for (int shift : {10, 5, 0}) {
        id.pnpId.push_back(static_cast<char>('A' - 1 + ((pnp >> shift) & 0x1F)));
    }
    id.productCode = static_cast<std::uint16_t>(e[10] | (e[11] << 8));
    id.serialNumber = static_cast<std::uint32_t>(e[12]) | (static_cast<std::uint32_t>(e[13]) << 8) |
                      (static_cast<std::uint32_t>(e[14]) << 16) | (static_cast<std::uint32_t>(e[15]) << 24);
    for (std::size_t offset : kDescriptorOffsets) {
        const std::uint8_t* d = &e[offset];
        // The first two bytes of a timing hold its pixel clock, so both being zero marks a
        // descriptor with a tag in d[3]. The size comes from the first timing with a width other
        // than 0; later ones are skipped.
        if (d[0] != 0 || d[1] != 0) {
            if (id.widthPx == 0) {
                id.widthPx = d[2] | ((d[4] >> 4) << 8);
                id.heightPx = d[5] | ((d[7] >> 4) << 8);
            }
            continue;
        }
        if (d[3] == 0xFC) {
            // A name of 13 bytes has no newline, so the loop also stops at the descriptor's end.
            for (int i = 5; i < 18 && d[i] != 0x0A; ++i) {
                id.model.push_back(static_cast<char>(d[i]));
            }
            while (!id.model.empty() && id.model.back() == ' ') {
                id.model.pop_back();
            }
        }
    }
    return id;
}

} // namespace Platform
