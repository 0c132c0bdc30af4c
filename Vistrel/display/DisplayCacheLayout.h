// Layout of the display cache block: nine records of 107064 bytes and a
// 24-byte trailer. Offsets are from the start of a record (or the trailer).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace DisplayCache {

// Byte offsets into one block of memory that holds a record for each display and a short trailer,
// with helpers that move 32-bit values and texts in and out of it. Record n starts at n x 107064;
// a caller finds that address, or the trailer's, and adds an offset from the matching group. The
// helpers check no bounds, so offset and base must belong together. Changing one number moves what
// every user of the block reads there.
inline constexpr std::size_t kRecordCount = 9;
inline constexpr std::size_t kRecordSize = 107064;
inline constexpr std::size_t kTrailerOffset = kRecordCount * kRecordSize; // 963576
inline constexpr std::size_t kTrailerSize = 24;
inline constexpr std::size_t kBlockSize = kTrailerOffset + kTrailerSize;   // 963600
static_assert(kBlockSize == 963600);

// A text field's place and its full width, terminator included: width 8 holds seven characters as
// WriteText stores them.
struct Field {
    std::size_t offset;
    std::size_t width;
};

inline constexpr Field kVendorName{4, 50};
inline constexpr std::size_t kDdcFlag = 56;
inline constexpr std::size_t kPort = 72;
inline constexpr std::size_t kCardInfo = 76;
inline constexpr std::size_t kEdid = 108;
inline constexpr std::size_t kEdidSize = 128;
inline constexpr std::size_t kCode102 = 240;
inline constexpr Field kCode103{242, 60};
inline constexpr Field kAdapterDeviceName{302, 60};
inline constexpr std::size_t kEnumerated = 362;
inline constexpr std::size_t kPresentNotEnumerated = 363;
inline constexpr Field kCode108{364, 100};
inline constexpr Field kVcpVersion{464, 50};
inline constexpr Field kController{514, 100};
inline constexpr Field kFirmware{614, 50};
inline constexpr Field kAdapterDescription{664, 300};
inline constexpr Field kAdapterDeviceId{964, 500};
inline constexpr Field kMonitorDeviceName{1464, 100};
inline constexpr Field kMonitorDescription{1564, 300};
inline constexpr Field kProtocol{1880, 20};
inline constexpr Field kModel{1900, 20};
inline constexpr Field kType{1920, 8};
inline constexpr Field kMccsVersion{1928, 20};
inline constexpr Field kMpuVersion{1948, 10};
inline constexpr Field kAssetEeprom{1958, 10};
inline constexpr Field kWhql{1968, 12};
inline constexpr std::size_t kCapsCached = 1980;
inline constexpr std::size_t kCapsParsed = 1981;
inline constexpr std::size_t kCapsLength = 1984;
inline constexpr std::size_t kCapsAttempts = 1988;
inline constexpr std::size_t kCapsParseAttempted = 1992; // 32-bit; set before the first supported-code parse
inline constexpr Field kCapsString{1996, 1024};
// Entry i starts at 3020 + i x 136; 255 entries take 34680 bytes, so this list ends at 37700,
// exactly where the next one begins.
inline constexpr std::size_t kDiscreteList = 3020;
inline constexpr std::size_t kContinuousList = 37700;
// The 32 values of four bytes take 128 of these bytes, which leaves eight for the rest of the
// entry.
inline constexpr std::size_t kVcpEntrySize = 136;
inline constexpr std::size_t kVcpEntries = 255;
inline constexpr std::size_t kVcpValues = 32;

// Trailer.
inline constexpr std::size_t kDisplayCount = 4;
inline constexpr std::size_t kGpuCount = 8;
inline constexpr std::size_t kValid = 12;

// Copying byte by byte lets the offset be unaligned; the value is in the machine's own byte order.
inline std::uint32_t ReadU32(const std::uint8_t* base, std::size_t offset)
{
    std::uint32_t value;
    std::memcpy(&value, base + offset, 4);
    return value;
}

inline void WriteU32(std::uint8_t* base, std::size_t offset, std::uint32_t value) { std::memcpy(base + offset, &value, 4); }

// The text of a field, up to its terminator or its width.
inline std::string ReadText(const std::uint8_t* base, Field field)
{
    // A field filled to its last byte has no terminator, and the width keeps the read out of the
    // next field.
    const char* start = reinterpret_cast<const char*>(base + field.offset);
    return std::string(start, strnlen(start, field.width));
}

// Cut to the field's width less its terminator; the rest of the field is cleared.
inline void WriteText(std::uint8_t* base, Field field, std::string_view text)
{
    // Clearing first removes the tail of a longer old text and supplies the terminator, so `text`
    // must not point into this same field.
    std::memset(base + field.offset, 0, field.width);
    std::memcpy(base + field.offset, text.data(), std::min(text.size(), field.width - 1));
}

} // namespace DisplayCache
