/*
 * Creates and deletes GDI+ brushes, pens and graphics, and draws rectangles with them through
 * Cairo. Each drawing call checks its arguments, then takes a context from the graphics with
 * Begin, sets it up, draws, and hands it back with End. Arguments are checked before Begin, so an
 * early return leaves no context open.
 */
#include "Platform/gdiplus/GdiplusDrawing.h"

#include "Platform/gdiplus/detail/GdiplusObjects.h"

#include <cmath>

namespace Platform::Gdiplus {

Status GdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics)
{
    if (!image || !graphics) {
        return InvalidParameter;
    }
    *graphics = new GpGraphics(*image);
    return Ok;
}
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
    // GpBrush has a virtual destructor, so a GpSolidFill may be deleted through this base pointer.
    delete brush;
    return Ok;
}
Status GdipCreatePen1(ARGB color, REAL width, GpUnit unit, GpPen** pen)
{
    // Written as !(width >= 0) so that NaN, for which every comparison is false, is refused as
    // well.
    if (!pen || !(width >= 0) || (unit != UnitWorld && unit != UnitPixel)) {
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
Status GdipFillRectangleI(GpGraphics* graphics, GpBrush* brush, INT x, INT y, INT width, INT height)
{
    if (!graphics || !brush || width < 0 || height < 0) {
        return InvalidParameter;
    }
    cairo_t* cr = graphics->Begin();
    // Without antialiasing each pixel is either filled or left alone. A width or height of 0 fills
    // nothing and still returns Ok.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    SetSourceArgb(cr, brush->color);
    cairo_rectangle(cr, x, y, width, height);
    cairo_fill(cr);
    // The status is read while the context is still ours, before End takes it.
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    graphics->End(cr);
    return drawn ? Ok : GenericError;
}

Status GdipDrawRectangleI(GpGraphics* graphics, GpPen* pen, INT x, INT y, INT width, INT height)
{
    if (!graphics || !pen || width < 0 || height < 0) {
        return InvalidParameter;
    }
    cairo_t* cr = graphics->Begin();
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    SetSourceArgb(cr, pen->color);
    // GDI+ puts pixel centres on whole coordinates, Cairo half a pixel on: an
    // odd width is moved onto Cairo's centres, an even one (2k) covers k pixels
    // before the edge and k from it. A pen thinner than a pixel still draws one.
    const double lineWidth = pen->width < 1 ? 1.0 : std::round(pen->width);
    // For x = 10 and width = 5, a pen of 1 strokes at 10.5 and 15.5 and covers pixels 10 and 15. A
    // pen of 2 gets no offset and covers pixels 9 and 10 at the left edge. A pen of 2.5 rounds to
    // 3 and counts as odd.
    const double offset = static_cast<long>(lineWidth) % 2 == 1 ? 0.5 : 0.0;
    cairo_set_line_width(cr, lineWidth);
    cairo_rectangle(cr, x + offset, y + offset, width, height);
    cairo_stroke(cr);
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    graphics->End(cr);
    return drawn ? Ok : GenericError;
}

Status GdipGraphicsClear(GpGraphics* graphics, ARGB color)
{
    if (!graphics) {
        return InvalidParameter;
    }
    cairo_t* cr = graphics->Begin();
    // SOURCE overwrites alpha too; blended over, a transparent colour would change nothing.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    SetSourceArgb(cr, color);
    cairo_paint(cr);
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    graphics->End(cr);
    return drawn ? Ok : GenericError;
}

} // namespace Platform::Gdiplus
