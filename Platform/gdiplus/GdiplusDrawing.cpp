#include "Platform/gdiplus/GdiplusDrawing.h"

namespace Platform::Gdiplus {

Status GdipGetImageGraphicsContext(GpImage*, GpGraphics**) { return NotImplemented; }
Status GdipCreateSolidFill(ARGB color, GpSolidFill** brush)
{
    if (!brush) {
        return InvalidParameter;
    }
    *brush = new GpSolidFill(color);
    return Ok;
}
Status GdipDeleteBrush(GpBrush* brush)
{
    if (!brush) {
        return InvalidParameter;
    }
    delete brush;
    return Ok;
}
Status GdipCreatePen1(ARGB color, REAL width, GpUnit, GpPen** pen)
{
    if (!pen || width < 0) {
        return InvalidParameter;
    }
    *pen = new GpPen(color, width);
    return Ok;
}
Status GdipDeletePen(GpPen* pen)
{
    if (!pen) {
        return InvalidParameter;
    }
    delete pen;
    return Ok;
}
Status GdipFillRectangleI(GpGraphics*, GpBrush*, INT, INT, INT, INT) { return NotImplemented; }
Status GdipDrawRectangleI(GpGraphics*, GpPen*, INT, INT, INT, INT) { return NotImplemented; }
Status GdipGraphicsClear(GpGraphics*, ARGB) { return NotImplemented; }

} // namespace Platform::Gdiplus
