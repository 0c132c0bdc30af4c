/*
 * Turns fractions of a work area into whole-pixel rectangles and back. The one-pixel step that
 * FractionsToRects adds to inner left and top edges is the one RectToFraction takes off, so the
 * two have to change together.
 */
#include "Vistrel/partition/layout/CellGeometry.h"

#include "Platform/desktop/RectMath.h"

#include <cmath>
#include <cstdint>

namespace Lumira {

namespace {

using Platform::TruncatedLong;

constexpr double NearEdge = 0.000001;

// left + offset (+ step), held to the 32-bit range.
LONG Offset(LONG origin, LONG offset, LONG step = 0)
{
    return Platform::SaturatedLong(std::int64_t{origin} + offset + step);
}

} // namespace

void FractionsToRects(LONG width, LONG height, const DPRects& fractions, std::vector<RECT>& out, LONG left,
                      LONG top)
{
    out.clear();
    out.reserve(fractions.size());
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    for (const DPRect& f : fractions) {
        RECT r;
        // An edge at the area's start gets no extra pixel. With width 1920 and left 100, a left of
        // 0.5 gives 100 + 960 + 1 = 1061, while the neighbour's right of 0.5 gives 1060. NaN is
        // tested by name because it fails every comparison.
        r.left = static_cast<double>(f.left) < NearEdge || std::isnan(f.left) ? left
                                                                                : Offset(left, TruncatedLong(w * f.left), 1);
        r.top = static_cast<double>(f.top) < NearEdge || std::isnan(f.top) ? top
                                                                             : Offset(top, TruncatedLong(h * f.top), 1);
        // From 1 upwards the far edge is the area's own, so rounding cannot leave a gap there.
        r.right = f.right < 1.0f || std::isnan(f.right) ? Offset(left, TruncatedLong(f.right * w))
                                                        : Offset(left, width);
        r.bottom = f.bottom < 1.0f || std::isnan(f.bottom) ? Offset(top, TruncatedLong(h * f.bottom))
                                                           : Offset(top, height);
        out.push_back(r);
    }
}

bool RectToFraction(LONG width, LONG height, const RECT& rect, DPRect& out, LONG left, LONG top)
{
    if (width <= 0 || height <= 0) {
        return false;
    }
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // 64-bit differences: the rectangles may come from a stored grid.
    const std::int64_t fromLeft = std::int64_t{rect.left} - left;
    const std::int64_t fromTop = std::int64_t{rect.top} - top;
    const std::int64_t right = std::int64_t{rect.right} - left;
    const std::int64_t bottom = std::int64_t{rect.bottom} - top;
    // Offset 961 of 1920 gives 960 / 1920 = 0.5. Offset 0 had no pixel added and is kept apart, or
    // it would come out slightly negative. Nothing is clamped: a rectangle outside the area gives
    // fractions below 0 or above 1.
    out.left = fromLeft == 0 ? 0.0f : static_cast<float>(fromLeft - 1) / w;
    out.top = fromTop == 0 ? 0.0f : static_cast<float>(fromTop - 1) / h;
    out.right = right == width ? 1.0f : static_cast<float>(right) / w;
    out.bottom = bottom == height ? 1.0f : static_cast<float>(bottom) / h;
    return true;
}

} // namespace Lumira
