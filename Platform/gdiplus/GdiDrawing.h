// GDI drawing on a DC's pixels (GdiSurfaces.h), on Cairo, opaque as GDI is:
// the pixels drawn become fully opaque.
#pragma once

#include "Platform/core/WinTypes.h"

namespace Platform {

// As GDI: the inside is filled with the DC's brush, then the pen's outline is
// drawn centred on the rectangle's edges (right and bottom exclusive), so a
// 1-pixel pen covers the edge pixels and a 4-pixel one 2 inside and 2 outside.
// A hollow brush leaves the inside; with a null pen the fill is one pixel
// smaller on the right and bottom, as GDI's is. FALSE for a DC without pixels.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
// Fills with `brush` (or (COLOR_x + 1)), right and bottom exclusive; 0 for a
// DC without pixels or an unknown brush.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);

} // namespace Platform
