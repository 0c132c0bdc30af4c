/*
 * Records dash settings on a pen and strokes straight lines with them. The setters only check and
 * store; GdipDrawLineI reads the pen afresh for each line, so the order of the setters does not
 * matter and a change shows from the next line on. Pattern and offset stay in pen widths until
 * they are multiplied by the rounded width for Cairo.
 */
#include "Platform/gdiplus/GdiplusLines.h"

#include "Platform/gdiplus/detail/GdiplusObjects.h"

#include <cmath>
#include <vector>

namespace Platform::Gdiplus {

namespace {

// Alternating on and off lengths. A solid line gets an empty pattern, and dashing is then left
// off.
std::vector<double> DashPattern(GpDashStyle style)
{
    switch (style) {
    case DashStyleDash:
        return {3, 1};
    case DashStyleDot:
        return {1, 1};
    case DashStyleDashDot:
        return {3, 1, 1, 1};
    case DashStyleDashDotDot:
        return {3, 1, 1, 1, 1, 1};
    default:
        return {};
    }
}

} // namespace

Status GdipSetPenDashStyle(GpPen* pen, GpDashStyle style)
{
    if (!pen || style < DashStyleSolid || style > DashStyleDashDotDot) {
        return InvalidParameter;
    }
    pen->dashStyle = style;
    return Ok;
}

Status GdipSetPenDashOffset(GpPen* pen, REAL offset)
{
    if (!pen || !std::isfinite(offset)) {
        return InvalidParameter;
    }
    pen->dashOffset = offset;
    return Ok;
}

Status GdipSetPenDashCap197819(GpPen* pen, GpDashCap cap)
{
    if (!pen || (cap != DashCapFlat && cap != DashCapRound)) {
        return InvalidParameter;
    }
    pen->dashCap = cap;
    return Ok;
}

Status GdipDrawLineI(GpGraphics* graphics, GpPen* pen, INT x1, INT y1, INT x2, INT y2)
{
    if (!graphics || !pen) {
        return InvalidParameter;
    }
    cairo_t* cr = graphics->Begin();
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    SetSourceArgb(cr, pen->color);
    // As for outlines: an odd width is moved onto Cairo's pixel centres.
    const double width = pen->width < 1 ? 1.0 : std::round(pen->width);
    // A width of 3 at y = 10 is centred on 10.5 and covers rows 9 to 11; a width of 2 stays on 10
    // and covers rows 9 and 10.
    const double centre = static_cast<long>(width) % 2 == 1 ? 0.5 : 0.0;
    cairo_set_line_width(cr, width);
    // The line's own ends are flat; dash caps shape only the ends inside it.
    cairo_set_line_cap(cr, pen->dashCap == DashCapRound && pen->dashStyle != DashStyleSolid ? CAIRO_LINE_CAP_ROUND
                                                                                           : CAIRO_LINE_CAP_BUTT);
    std::vector<double> dashes = DashPattern(pen->dashStyle);
    if (!dashes.empty()) {
        for (double& dash : dashes) {
            // For a pen 2 wide, Dash becomes 6 on and 2 off, and an offset of 1.5 becomes 3.
            dash *= width;
        }
        cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), pen->dashOffset * width);
    }
    cairo_move_to(cr, x1 + centre, y1 + centre);
    cairo_line_to(cr, x2 + centre, y2 + centre);
    cairo_stroke(cr);
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    graphics->End(cr);
    return drawn ? Ok : GenericError;
}

} // namespace Platform::Gdiplus
