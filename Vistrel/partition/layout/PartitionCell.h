// One cell of a display in screen pixels with its drop zone, and the packed
// cell value that partition messages carry.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstdint>

namespace Lumira {

struct PartitionCell {
    // Display index × 256 + cell number; 0 marks a record not in use.
    std::uint32_t key = 0;
    std::uint32_t display = 0;
    RECT rect;
    // Edges included; a zone whose right is less than its left holds no point.
    RECT zone;
    friend bool operator==(const PartitionCell&, const PartitionCell&) = default;
};

// Displays 1 to 8, cells 0 to 255 (0 the whole work area).
inline constexpr std::uint32_t MaxCellDisplay = 8;

constexpr std::uint32_t CellKey(std::uint32_t display, std::uint32_t cell)
{
    return (display & 0xFF) * 256 + (cell & 0xFF);
}

// Bits 0-7 the cell, 8-15 the display, 16-23 the span (0 for a single cell).
constexpr std::uint32_t PackCell(std::uint32_t span, std::uint32_t display, std::uint32_t cell)
{
    return (span & 0xFF) << 16 | CellKey(display, cell);
}
constexpr std::uint32_t PackedCellNumber(std::uint32_t packed) { return packed & 0xFF; }
constexpr std::uint32_t PackedDisplay(std::uint32_t packed) { return (packed >> 8) & 0xFF; }
constexpr std::uint32_t PackedSpan(std::uint32_t packed) { return (packed >> 16) & 0xFF; }

} // namespace Lumira
