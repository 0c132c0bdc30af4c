/*
 * Maps a point to the part of a screen picture it falls on. SpanHitTest rejects points outside the
 * picture, optionally asks BorderPart about the frame's strips, and then divides the area inside
 * the border into fifths. BorderPart's result is stored in the picture, so a caller that gets
 * Border reads lastBorder to learn which strip it was.
 */
#include "Vistrel/partition/layout/SpanHitTest.h"

#include "Vistrel/partition/layout/RectMath.h"

namespace Lumira {

namespace {

bool Within(LONG value, LONG from, LONG to) { return from <= value && value <= to; }

// Corners before strips: 5-8 the corner squares, 1-4 top, bottom, left, right.
std::int32_t BorderPart(LONG x, LONG y, LONG w, LONG h, LONG c)
{
    // Without a border the inclusive tests below would still match the outermost pixel lines.
    if (c <= 0) {
        return CellParts::Whole;
    }
    const bool left = Within(x, 0, c);
    const bool right = Within(x, w - c, w);
    const bool top = Within(y, 0, c);
    const bool bottom = Within(y, h - c, h);
    const bool across = Within(x, 0, w);
    const bool down = Within(y, 0, h);
    // A corner point also lies in two strips, so the corners have to be tried first.
    if (left && top) return CellParts::TopLeft;
    if (right && top) return CellParts::TopRight;
    if (left && bottom) return CellParts::BottomLeft;
    if (right && bottom) return CellParts::BottomRight;
    if (across && top) return CellParts::TopHalf;
    if (across && bottom) return CellParts::BottomHalf;
    if (left && down) return CellParts::LeftHalf;
    if (right && down) return CellParts::RightHalf;
    return CellParts::Whole;
}

} // namespace

std::int32_t SpanHitTest(ScreenPicture& picture, POINT point, bool borderFirst)
{
    const RECT& r = picture.rect;
    if (!RectHolds(r, point)) {
        return Spans::Outside;
    }
    const LONG c = picture.border;
    if (borderFirst) {
        // The strips are measured from the frame's own origin and size, not from the rectangle
        // tested above. A miss stores 0 and goes on to the fifths.
        picture.lastBorder = BorderPart(point.x - picture.frameX, point.y - picture.frameY, picture.frameWidth,
                                        picture.frameHeight, c);
        if (picture.lastBorder != 0) {
            return Spans::Border;
        }
    }
    const LONG g = (r.right - c) - (r.left + c);
    const LONG k = (r.bottom - c) - (r.top + c);
    const LONG x = point.x - (r.left + c);
    const LONG y = point.y - (r.top + c);
    // With an inner width of 200 the band is 40, so x up to 40 is left and x from 160 is right.
    // Points on the border have a negative x or y and count as left or top.
    const LONG fx = g / 5;
    const LONG fy = k / 5;
    const bool wide = g >= Spans::MinBandSize;
    const bool tall = k >= Spans::MinBandSize;
    const bool left = x <= fx;
    const bool right = x >= g - fx;
    const bool top = y <= fy;
    const bool bottom = y >= k - fy;
    // Corners need both directions to be large enough. If only one is, its two bands run across
    // the whole picture, and if neither is, the answer is Middle.
    if (wide && tall) {
        if (left && top) return CellParts::TopLeft;
        if (right && top) return CellParts::TopRight;
        if (left && bottom) return CellParts::BottomLeft;
        if (right && bottom) return CellParts::BottomRight;
    }
    if (tall) {
        if (top) return CellParts::TopHalf;
        if (bottom) return CellParts::BottomHalf;
    }
    if (wide) {
        if (left) return CellParts::LeftHalf;
        if (right) return CellParts::RightHalf;
    }
    return Spans::Middle;
}

} // namespace Lumira
