// The registry value "CustomGrids" of a display as the grid editor stores it:
// a 32-bit count, then that many rectangles of four 32-bit signed integers
// (left, top, right, bottom in screen pixels), all little-endian. The first
// rectangle is the reference area, the work area when the grid was drawn.
#pragma once

#include "Vistrel/core/containers/DPRect.h"

#include "Platform/core/WinTypes.h"

#include <cstddef>
#include <span>

namespace Lumira {

// The value's layout, shared by the reader and the writer: the count, then
// rectangles of four 32-bit fields each.
inline constexpr std::size_t CustomGridsCountBytes = 4;
inline constexpr std::size_t CustomGridsRectBytes = 16;
// The bytes the plug-in reads the value into: the reference and 49 cells.
inline constexpr std::size_t CustomGridsBufferBytes = 804;
// The reference area must be wider and higher than this.
inline constexpr LONG MinCustomGridArea = 99;

// The cells after the reference, as fractions of it, in stored order. Only
// rectangles wholly inside `bytes` are read, whatever the count claims. False
// for a zero count, no reference, or a reference of 99 pixels or less.
[[nodiscard]] bool ReadCustomGridsValue(std::span<const BYTE> bytes, DPRects& rects);

} // namespace Lumira
