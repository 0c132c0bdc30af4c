// GDI+ lines: pens with a dash style, a dash offset and dash caps, and
// straight lines drawn with them. Dash lengths and the offset are in pen
// widths, as GDI+ counts them (Dash: 3 on, 1 off). Lines are not smoothed,
// so the pixels they cover are the same on every machine.
#pragma once

#include "Platform/gdiplus/GdiplusDrawing.h"

namespace Platform::Gdiplus {

// InvalidParameter for a style this stand-in does not draw (custom dashes).
[[nodiscard]] Status GdipSetPenDashStyle(GpPen* pen, GpDashStyle style);
[[nodiscard]] Status GdipSetPenDashOffset(GpPen* pen, REAL offset);
// Flat and round caps; InvalidParameter for triangles, which are not drawn here.
[[nodiscard]] Status GdipSetPenDashCap197819(GpPen* pen, GpDashCap cap);

// From (x1, y1) to (x2, y2), pixel centres on whole coordinates, flat ends.
[[nodiscard]] Status GdipDrawLineI(GpGraphics* graphics, GpPen* pen, INT x1, INT y1, INT x2, INT y2);

} // namespace Platform::Gdiplus
