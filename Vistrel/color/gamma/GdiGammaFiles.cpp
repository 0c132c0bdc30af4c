/*
 * Turns a display's gamma settings and base ramp into little-endian file bytes and back. The
 * encoders append fields strictly in file order, while the settings decoder reads by fixed
 * offsets, so the two must change together. Both decoders check the length before reading, fill a
 * local value and copy it out only once it is accepted, so refused bytes leave the caller's data
 * as it was.
 */
#include "Vistrel/color/gamma/GdiGammaFiles.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace Lumira {

namespace {

constexpr std::uint32_t kRecordSizeField = GdiSettingsRecordBytes;
constexpr std::uint32_t kRampSizeField = GammaRampFileBytes;

// Record offsets.
constexpr std::size_t kBrightness = 8;
constexpr std::size_t kContrast = 16;
constexpr std::size_t kRed = 24;
constexpr std::size_t kGreen = 32;
constexpr std::size_t kBlue = 40;
constexpr std::size_t kPreset = 48;
constexpr std::size_t kDisplayMode = 52;
// Bytes 60 to 63, after this field, are the reserved zero that fills the record to 64.
constexpr std::size_t kRampSaved = 56;

void PutU16(std::string& out, std::uint16_t value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

void PutU32(std::string& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

// The low half goes first, which keeps all eight bytes in little-endian order.
void PutU64(std::string& out, std::uint64_t value)
{
    PutU32(out, static_cast<std::uint32_t>(value));
    PutU32(out, static_cast<std::uint32_t>(value >> 32));
}

void PutDouble(std::string& out, double value) { PutU64(out, std::bit_cast<std::uint64_t>(value)); }

// Callers have checked that the bytes reach offset + width.
std::uint64_t GetLe(std::string_view bytes, std::size_t offset, int width)
{
    std::uint64_t value = 0;
    // Starts at the highest byte: 04 06 gives 0x06, then 0x0604, which is 1540. The cast to
    // unsigned char keeps a byte of 0x80 or more from sign-extending over the bits already
    // gathered.
    for (int i = width - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(i)]);
    }
    return value;
}

std::uint32_t GetU32(std::string_view bytes, std::size_t offset)
{
    return static_cast<std::uint32_t>(GetLe(bytes, offset, 4));
}

std::int32_t GetI32(std::string_view bytes, std::size_t offset) { return static_cast<std::int32_t>(GetU32(bytes, offset)); }

double GetDouble(std::string_view bytes, std::size_t offset) { return std::bit_cast<double>(GetLe(bytes, offset, 8)); }

// A non-finite double cannot come from this writer: the file is damaged.
bool AllFinite(std::initializer_list<double> values)
{
    for (double v : values) {
        if (!std::isfinite(v)) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string EncodeGdiSettingsFile(const GdiSettings& settings, const GdiUserGains& gains)
{
    std::string out;
    out.reserve(GdiSettingsFileBytes);
    PutU32(out, kRecordSizeField);
    // The reserved field also puts the first double at offset 8.
    PutU32(out, 0);
    // Five doubles from offset 8 end at 48, where kPreset starts; their order here has to match
    // the record offsets.
    for (double v : {settings.brightness, settings.contrast, settings.red, settings.green, settings.blue}) {
        PutDouble(out, v);
    }
    PutU32(out, static_cast<std::uint32_t>(settings.preset));
    PutU32(out, static_cast<std::uint32_t>(settings.displayMode));
    PutU32(out, static_cast<std::uint32_t>(settings.rampTableSaved));
    PutU32(out, 0);
    for (double v : {gains.red, gains.green, gains.blue}) {
        PutDouble(out, v);
    }
    return out;
}

GdiSettingsFileParts DecodeGdiSettingsFile(std::string_view bytes, GdiSettings& settings, GdiUserGains& gains)
{
    GdiSettingsFileParts parts;
    if (bytes.size() >= GdiSettingsRecordBytes && GetU32(bytes, 0) == kRecordSizeField) {
        GdiSettings read;
        read.brightness = GetDouble(bytes, kBrightness);
        read.contrast = GetDouble(bytes, kContrast);
        read.red = GetDouble(bytes, kRed);
        read.green = GetDouble(bytes, kGreen);
        read.blue = GetDouble(bytes, kBlue);
        read.preset = GetI32(bytes, kPreset);
        read.displayMode = GetI32(bytes, kDisplayMode);
        read.rampTableSaved = GetI32(bytes, kRampSaved);
        if (AllFinite({read.brightness, read.contrast, read.red, read.green, read.blue})) {
            settings = read;
            parts.record = true;
        }
    }
    // Judged apart from the record: 70 bytes can yield the record without gains, and 88 bytes with
    // a wrong size field can still yield the gains.
    if (bytes.size() >= GdiSettingsFileBytes) {
        const GdiUserGains read{GetDouble(bytes, GdiSettingsRecordBytes), GetDouble(bytes, GdiSettingsRecordBytes + 8),
                                GetDouble(bytes, GdiSettingsRecordBytes + 16)};
        if (AllFinite({read.red, read.green, read.blue})) {
            gains = read;
            parts.gains = true;
        }
    }
    return parts;
}

std::string EncodeGammaRampFile(const GammaRampBlock& block)
{
    std::string out;
    out.reserve(GammaRampFileBytes);
    PutU32(out, kRampSizeField);
    for (const auto* table : {&block.red, &block.green, &block.blue}) {
        for (std::uint16_t entry : *table) {
            PutU16(out, entry);
        }
    }
    return out;
}

bool DecodeGammaRampFile(std::string_view bytes, GammaRampBlock& block)
{
    // The length test has to come before GetU32 reads the first four bytes. Bytes past 1540 are
    // ignored.
    if (bytes.size() < GammaRampFileBytes || GetU32(bytes, 0) != kRampSizeField) {
        return false;
    }
    GammaRampBlock read;
    // The tables follow the size field directly: red fills bytes 4 to 515, green 516 to 1027 and
    // blue 1028 to 1539.
    std::size_t offset = 4;
    for (auto* table : {&read.red, &read.green, &read.blue}) {
        for (std::uint16_t& entry : *table) {
            entry = static_cast<std::uint16_t>(GetLe(bytes, offset, 2));
            offset += 2;
        }
    }
    block = read;
    return true;
}

} // namespace Lumira
