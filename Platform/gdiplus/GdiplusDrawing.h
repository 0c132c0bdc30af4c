// GDI+ shapes on Cairo: graphics on a GDI+ bitmap, solid brushes and pens,
// filled and outlined rectangles, clearing. Colours are ARGB, blended source
// over, as GDI+ draws them.
#pragma once

#include "Platform/gdiplus/GdiplusImages.h"

namespace Platform::Gdiplus {

using REAL = float;

enum GpUnit { UnitWorld = 0, UnitDisplay = 1, UnitPixel = 2 };

class GpBrush {
public:
    explicit GpBrush(ARGB color) : color(color) {}
    virtual ~GpBrush() = default;
    ARGB color;
};
class GpSolidFill : public GpBrush {
public:
    using GpBrush::GpBrush;
};
enum GpDashStyle { DashStyleSolid = 0, DashStyleDash = 1, DashStyleDot = 2, DashStyleDashDot = 3, DashStyleDashDotDot = 4 };
enum GpDashCap { DashCapFlat = 0, DashCapRound = 2, DashCapTriangle = 3 };

class GpPen {
public:
    GpPen(ARGB color, REAL width) : color(color), width(width) {}
    ARGB color;
    REAL width;
    // Dashes and their offset count in pen widths (GdiplusLines.h).
    GpDashStyle dashStyle = DashStyleSolid;
    REAL dashOffset = 0;
    GpDashCap dashCap = DashCapFlat;
};

// Graphics drawing on the bitmap itself.
[[nodiscard]] Status GdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics);

[[nodiscard]] Status GdipCreateSolidFill(ARGB color, GpSolidFill** brush);
Status GdipDeleteBrush(GpBrush* brush);
// InvalidParameter for a width below 0 or a unit other than world or pixel.
[[nodiscard]] Status GdipCreatePen1(ARGB color, REAL width, GpUnit unit, GpPen** pen);
Status GdipDeletePen(GpPen* pen);

// The rectangle's pixels, filled with the brush.
[[nodiscard]] Status GdipFillRectangleI(GpGraphics* graphics, GpBrush* brush, INT x, INT y, INT width, INT height);
// The outline centred on the rectangle's edges, as GDI+ strokes it: a 1-pixel
// pen covers x .. x + width inclusive.
[[nodiscard]] Status GdipDrawRectangleI(GpGraphics* graphics, GpPen* pen, INT x, INT y, INT width, INT height);
// Every pixel becomes `color`.
[[nodiscard]] Status GdipGraphicsClear(GpGraphics* graphics, ARGB color);

} // namespace Platform::Gdiplus
