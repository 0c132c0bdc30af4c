// Conversion between fraction rectangles and the pixel rectangles of a work
// area. Inner edges sit one pixel past the truncated product, so neighbouring
// cells are one pixel apart, and the reverse conversion undoes that step.
#pragma once

#include "Vistrel/core/containers/DPRect.h"

#include "Platform/core/WinTypes.h"

#include <vector>

namespace Lumira {

// The work area at (left, top) of the given size; `out` is emptied first.
// Fractions that are not numbers count as 0, and products past the 32-bit
// range stop at its ends, since stored grids come from files.
void FractionsToRects(LONG width, LONG height, const DPRects& fractions, std::vector<RECT>& out, LONG left,
                      LONG top);

// The inverse for one rectangle. False, with `out` untouched, for an area
// without width or height.
[[nodiscard]] bool RectToFraction(LONG width, LONG height, const RECT& rect, DPRect& out, LONG left, LONG top);

} // namespace Lumira
