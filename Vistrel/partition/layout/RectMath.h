// Whether a point lies in a rectangle of screen or picture pixels, for every
// partition window and rule. Edges count as inside: a cell, a zone or a
// button owns the pixels of its border, so a drop on the line still lands.
// A rectangle whose right is left of its left (or bottom above its top)
// holds no point. Equal rectangles compare with RECT's own ==.
#pragma once

#include "Platform/core/WinTypes.h"

namespace Lumira {

constexpr bool RectHolds(const RECT& rect, LONG x, LONG y)
{
    return rect.left <= x && x <= rect.right && rect.top <= y && y <= rect.bottom;
}

constexpr bool RectHolds(const RECT& rect, POINT point) { return RectHolds(rect, point.x, point.y); }

} // namespace Lumira
