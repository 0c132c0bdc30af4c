/*
 * Decodes a stored grid value into fractions of its reference rectangle. The count and the byte
 * length are both checked before a rectangle is read, so a short or overstated value yields fewer
 * cells.
 */
#include "Vistrel/partition/data/CustomGridsValue.h"

#include "Vistrel/partition/layout/CellGeometry.h"

#include <cstdint>
#include <limits>

namespace Lumira {

namespace {

// The caller must make sure that four bytes exist at `offset`; nothing is checked here.
std::int32_t ReadInt32(std::span<const BYTE> bytes, std::size_t offset)
{
    const std::uint32_t value = std::uint32_t{bytes[offset]} | std::uint32_t{bytes[offset + 1]} << 8 |
                                std::uint32_t{bytes[offset + 2]} << 16 | std::uint32_t{bytes[offset + 3]} << 24;
    return static_cast<std::int32_t>(value);
}

RECT ReadRect(std::span<const BYTE> bytes, std::size_t index)
{
    const std::size_t at = CustomGridsCountBytes + index * CustomGridsRectBytes;
    return {ReadInt32(bytes, at), ReadInt32(bytes, at + 4), ReadInt32(bytes, at + 8), ReadInt32(bytes, at + 12)};
}

} // namespace

bool ReadCustomGridsValue(std::span<const BYTE> bytes, DPRects& rects)
{
    if (bytes.size() < CustomGridsCountBytes) {
        return false;
    }
    const auto count = static_cast<std::uint32_t>(ReadInt32(bytes, 0));
    // Division drops a partial last rectangle: 60 bytes hold (60 - 4) / 16 = 3, so a count of 10
    // is cut to 3.
    const std::size_t present = (bytes.size() - CustomGridsCountBytes) / CustomGridsRectBytes;
    const std::size_t usable = count < present ? count : present;
    if (count == 0 || usable == 0) {
        return false;
    }
    const RECT reference = ReadRect(bytes, 0);
    // Taken in 64 bits, since the difference of two 32-bit edges can overflow 32.
    const std::int64_t width = std::int64_t{reference.right} - reference.left;
    const std::int64_t height = std::int64_t{reference.bottom} - reference.top;
    if (width <= MinCustomGridArea || height <= MinCustomGridArea || width > std::numeric_limits<LONG>::max() ||
        height > std::numeric_limits<LONG>::max()) {
        return false;
    }
    // Index 0 is the reference. Cells are appended to what `rects` already holds, and one that
    // RectToFraction refuses is skipped.
    for (std::size_t i = 1; i < usable; ++i) {
        DPRect fraction;
        if (RectToFraction(static_cast<LONG>(width), static_cast<LONG>(height), ReadRect(bytes, i), fraction,
                           reference.left, reference.top)) {
            rects.push_back(fraction);
        }
    }
    return true;
}

} // namespace Lumira
