/*
 * Paints plain boxes onto a DC's pixels through Cairo. Both drawing calls look up the DC's tools,
 * refuse a DC without pixels, open a CairoCanvas on them and paint through FillBox, reporting
 * success by the canvas's state. Prepare has to run before the first FillBox, because Cairo
 * otherwise smooths edges and blends.
 */
#include "Platform/gdiplus/GdiDrawing.h"

#include "Platform/gdiplus/detail/CairoCanvas.h"
#include "Platform/gdiplus/detail/GdiObjectTable.h"

#include <utility>

namespace Platform {

using namespace GdiDetail;

namespace {

void SetColour(cairo_t* cr, COLORREF color)
{
    // Cairo wants channels from 0 to 1. The colour has full alpha, which the source operator
    // writes into the pixels.
    cairo_set_source_rgb(cr, GetRValue(color) / 255.0, GetGValue(color) / 255.0, GetBValue(color) / 255.0);
}

// GDI does not blend: what it draws replaces the pixels, pixel-exact.
void FillBox(cairo_t* cr, COLORREF color, int left, int top, int right, int bottom)
{
    // Rectangle relies on this: with a null pen a box from 5 to 6 shrinks to no width and must
    // draw nothing.
    if (right <= left || bottom <= top) {
        return;
    }
    SetColour(cr, color);
    cairo_rectangle(cr, left, top, right - left, bottom - top);
    cairo_fill(cr);
}

void Prepare(cairo_t* cr)
{
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
}

} // namespace

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom)
{
    const auto tools = ToolsOf(dc);
    if (!tools || !tools->pixels) {
        return FALSE;
    }
    // The corners may come in any order; the edge arithmetic below needs left and top to be the
    // smaller ones.
    if (right < left) {
        std::swap(left, right);
    }
    if (bottom < top) {
        std::swap(top, bottom);
    }
    CairoCanvas canvas(*tools->pixels);
    cairo_t* cr = canvas.Context();
    Prepare(cr);
    const bool outlined = tools->pen.style != PS_NULL;
    // The inside is filled first so that the pen's inner half lands on top of it.
    if (!tools->brush.hollow) {
        FillBox(cr, tools->brush.color, left, top, outlined ? right : right - 1, outlined ? bottom : bottom - 1);
    }
    if (outlined) {
        // Each edge is a band of the pen's width centred on it, mirrored on the
        // far edges, so a 1-pixel pen covers exactly the edge pixels inside.
        const int width = tools->pen.width;
        // An odd width puts the extra pixel inside: a 3-pixel pen has 1 out and 2 in, so edges at
        // 10 and 20 become the bands 9 to 12 and 18 to 21.
        const int out = width / 2;
        const int in = width - out;
        const COLORREF color = tools->pen.color;
        FillBox(cr, color, left - out, top - out, right + out, top + in);       // top
        FillBox(cr, color, left - out, bottom - in, right + out, bottom + out); // bottom
        FillBox(cr, color, left - out, top - out, left + in, bottom + out);     // left
        FillBox(cr, color, right - in, top - out, right + out, bottom + out);   // right
    }
    return canvas.Ok() ? TRUE : FALSE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    const auto tools = ToolsOf(dc);
    const auto fill = BrushOf(brush);
    if (!rect || !tools || !tools->pixels || !fill) {
        return 0;
    }
    // Drawing nothing with a hollow brush counts as success, unlike the failures above.
    if (fill->hollow) {
        return 1;
    }
    CairoCanvas canvas(*tools->pixels);
    Prepare(canvas.Context());
    FillBox(canvas.Context(), fill->color, rect->left, rect->top, rect->right, rect->bottom);
    return canvas.Ok() ? 1 : 0;
}

} // namespace Platform
