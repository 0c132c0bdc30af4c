// The look-up-table forms that cross from colour management to the display
// objects: one-dimensional tables (red, green and blue ramps of 256 16-bit
// entries, 1536 bytes), their 1556-byte records (a zero 20-byte header, then
// the table), and three-dimensional tables on a 17-point grid, either packed
// (4913 entries of 32 bits, 19652 bytes) or as doubles (three per entry,
// 117912 bytes). Tables are byte vectors in the machine's order, as the
// display objects read them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Lumira::LutForms {

inline constexpr int kGrid = 17;
inline constexpr std::size_t kEntries = kGrid * kGrid * kGrid;
inline constexpr std::size_t kRampBytes = 1536;
inline constexpr std::size_t kRecordHeader = 20;
inline constexpr std::size_t kRecordBytes = kRecordHeader + kRampBytes;
inline constexpr std::size_t kPackedBytes = kEntries * 4;
inline constexpr std::size_t kDoubleBytes = kEntries * 3 * sizeof(double);

// Entry i of each ramp is i x 257.
std::vector<std::uint8_t> IdentityRamps();
// The record of a table: the zero header, then the ramps.
std::vector<std::uint8_t> RampRecord(const std::vector<std::uint8_t>& ramps);

// Levels n x 64 (1023 for the last), first index outermost, its level in
// bits 20-29, the second's in 10-19, the third's in 0-9. Writes "HW 3D LUT
// Test" to the console, as the driver check it was made for expects.
std::vector<std::uint8_t> IdentityPacked3DLut();
// Levels n / 16, first index outermost; entry (a, b, c) holds level a, b, c.
std::vector<std::uint8_t> IdentityDouble3DLut();

// A colour profile's packed table (bytes red, green, blue, 0 per entry, the
// red index innermost, as the profile reader stores a ".3dl" file) as the
// control library's doubles: byte / 255, red index outermost, blue innermost.
// `packed` must hold kPackedBytes.
std::vector<std::uint8_t> ProfileTableToDouble(const std::uint8_t* packed);

} // namespace Lumira::LutForms
