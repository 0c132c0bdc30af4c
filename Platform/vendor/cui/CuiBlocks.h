// The data blocks that cross the Intel common-user-interface boundary: the
// data-kind GUIDs that select them, their sizes and the offsets of the fields
// both sides read. Integers are 32-bit little-endian unless marked.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstddef>
#include <cstring>

namespace Platform::Cui {

inline DWORD GetU32(const BYTE* block, std::size_t offset)
{
    DWORD value = 0;
    std::memcpy(&value, block + offset, 4);
    return value;
}
inline void PutU32(BYTE* block, std::size_t offset, DWORD value) { std::memcpy(block + offset, &value, 4); }

namespace Kind {
inline constexpr GUID Edid{0x897843AE, 0x998A, 0x4EEC, {0xA2, 0x1E, 0xEA, 0x64, 0x2B, 0x44, 0x90, 0xEC}};
inline constexpr GUID I2C{0xAD295110, 0x93E4, 0x4776, {0x87, 0x10, 0x93, 0xA7, 0x2C, 0x92, 0xDA, 0x5A}};
inline constexpr GUID Mccs{0x6AB2DFDE, 0xDC65, 0x449C, {0x97, 0x14, 0xAA, 0x43, 0xE3, 0xC6, 0x61, 0x58}};
inline constexpr GUID Csc{0xF64A0177, 0x1CBC, 0x46D8, {0x99, 0x82, 0x85, 0xFD, 0x1D, 0x59, 0xB9, 0xB1}};
inline constexpr GUID Color{0x1CC2BB24, 0x5D6F, 0x4557, {0x8B, 0xFB, 0x83, 0x0C, 0x4F, 0x4D, 0xA7, 0x01}};
inline constexpr GUID SoftwareLut{0xAC8A94D8, 0x1B95, 0x4292, {0x82, 0xBF, 0x40, 0x64, 0x12, 0x9B, 0x16, 0x22}};
inline constexpr GUID HardwareLut{0x6E746EAA, 0xBDDE, 0x4B18, {0xAB, 0x4C, 0xB3, 0x73, 0x53, 0xDF, 0xFC, 0xA0}};
inline constexpr GUID ViewQuery{0xCEB7E9C6, 0x00BF, 0x4985, {0xBB, 0xF0, 0x91, 0x7D, 0x8F, 0xD9, 0xBB, 0x59}};
inline constexpr GUID ViewConfig{0xBC51E8BC, 0x3A25, 0x402E, {0x9D, 0x20, 0x4C, 0x3F, 0xC4, 0xE6, 0x8B, 0xF2}};
inline constexpr GUID ModeQuery{0xC6978584, 0x3908, 0x457B, {0x8C, 0xA6, 0x02, 0xCF, 0x95, 0x85, 0x72, 0x79}};
inline constexpr GUID ConfigList{0x6D4C394C, 0xD7F8, 0x4123, {0x84, 0x83, 0x6B, 0x72, 0x3C, 0x53, 0x74, 0x14}};
inline constexpr GUID DisplayConfig{0x381ECED3, 0xEFF1, 0x4DF2, {0xB5, 0x60, 0x66, 0x48, 0xE3, 0x52, 0xB1, 0x8E}};
} // namespace Kind

// One EDID block of a monitor.
namespace EdidBlock {
inline constexpr DWORD kSize = 268;
inline constexpr std::size_t kMonitorId = 0, kBlockNumber = 4, kData = 12, kDataRoom = 256;
} // namespace EdidBlock

// One I2C transfer; operation 1 reads, 2 writes.
namespace I2CBlock {
inline constexpr DWORD kSize = 156;
inline constexpr std::size_t kMonitorId = 0, kOperation = 4, kLength = 8, kAddress = 12, kSecondAddress = 16,
                             kOne = 20, kFlag = 24, kData = 25, kDataRoom = 131;
inline constexpr DWORD kRead = 1, kWrite = 2;
} // namespace I2CBlock

// MCCS requests over an open MCCS handle.
namespace MccsQuery {
inline constexpr DWORD kSize = 1112;
inline constexpr std::size_t kRequest = 0, kHandle = 4, kMonitorId = 8, kCode = 12, kCurrentKind = 16,
                             kValuesKind = 20, kLow = 24, kHigh = 25, kCount = 28, kCodes = 32, kValues = 1052;
inline constexpr DWORD kMaxCodes = 255, kMaxValues = 15;
inline constexpr DWORD kListCodes = 8, kCurrentValue = 5, kListValues = 9;
} // namespace MccsQuery

// Colour-space conversion ("LFP CSC data").
namespace CscBlock {
inline constexpr DWORD kSize = 92;
inline constexpr std::size_t kEnable = 0, kReserved = 4, kFirstMatrix = 8, kSecondMatrix = 44, kMatrixFlag = 80,
                             kIsSupported = 84, kFlag = 88, kMatrixBytes = 36;
} // namespace CscBlock

// Colour adjustments: a supported flag and two groups of five values.
namespace ColorBlock {
inline constexpr DWORD kSize = 56;
inline constexpr std::size_t kSupported = 0, kMonitorId = 8, kGroup1 = 12, kGroup0 = 32, kGroupBytes = 20;
} // namespace ColorBlock

// 17 x 17 x 17 entries of 4 bytes.
inline constexpr DWORD kLutPoints = 17;
inline constexpr DWORD kLutBytes = 17 * 17 * 17 * 4;

namespace LutHeader {
inline constexpr DWORD kSize = 56;
inline constexpr std::size_t kOperation = 0, kOne24 = 24, kOne28 = 28, kLutSize = 40, kOne44 = 44, kMonitorId = 48,
                             kZero52 = 52;
} // namespace LutHeader

namespace HwLutHeader {
inline constexpr DWORD kSize = 44;
inline constexpr std::size_t kOne0 = 0, kOne16 = 16, kOne20 = 20, kPoints = 24, kDataSize = 28, kOne32 = 32,
                             kMonitorId = 36, kZero40 = 40;
} // namespace HwLutHeader

namespace ViewQueryBlock {
inline constexpr DWORD kSize = 120;
inline constexpr std::size_t kSizeField = 0, kDeviceName = 4, kNameUnits = 40;
} // namespace ViewQueryBlock

// Mode 1 one display, 3 clone, 5 extended; two display views of 64 bytes.
namespace ViewConfigBlock {
inline constexpr DWORD kSize = 132;
inline constexpr std::size_t kMode = 0, kFirstView = 4, kSecondView = 68;
inline constexpr DWORD kSingle = 1, kClone = 3, kExtended = 5;
} // namespace ViewConfigBlock

namespace DisplayView {
inline constexpr std::size_t kSize = 64;
inline constexpr std::size_t kDisplayId = 0, kWidth = 4, kHeight = 8, kLeft = 32, kRight = 36, kTop = 40, kBottom = 44;
} // namespace DisplayView

namespace ModeQueryBlock {
inline constexpr DWORD kSize = 19228;
inline constexpr std::size_t kThree = 0, kFirstId = 4, kSecondId = 8, kOne = 12;
} // namespace ModeQueryBlock

namespace ConfigListBlock {
inline constexpr DWORD kSize = 1692;
inline constexpr std::size_t kCount = 0, kEntries = 12, kEntrySize = 12;
inline constexpr DWORD kMaxEntries = 140;
} // namespace ConfigListBlock

// Two targets of 120 bytes, each naming an adapter output.
namespace DisplayConfigBlock {
inline constexpr DWORD kSize = 240;
inline constexpr std::size_t kTargetSize = 120, kSizeField = 0, kDeviceName = 4, kNameUnits = 40, kKind = 84,
                             kValue1 = 88, kOne = 92, kValue = 96;
} // namespace DisplayConfigBlock

// 256 red, 256 green, 256 blue 16-bit entries.
inline constexpr DWORD kGammaRampBytes = 1536;

} // namespace Platform::Cui
