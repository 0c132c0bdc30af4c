/*
 * Makes graphics for a window's surface and paints images through them with Cairo. Each draw call
 * takes a Cairo context from the graphics with Begin, sets a source, paints, reads the status and
 * hands the context back with End. Cairo keeps the first error in the context, so one status check
 * before End covers all the drawing steps.
 */
#include "Platform/gdiplus/GdiplusGraphics.h"

#include "Platform/gdiplus/detail/GdiObjectTable.h"
#include "Platform/gdiplus/detail/GdiplusObjects.h"

namespace Platform::Gdiplus {

Status GdipCreateFromHWND(HWND window, GpGraphics** graphics)
{
    if (!graphics) {
        return InvalidParameter;
    }
    auto surface = GdiDetail::WindowSurface(window);
    if (!surface) {
        return Win32Error;
    }
    *graphics = new GpGraphics(std::move(surface));
    return Ok;
}

// The graphics is only checked for null; the size and the result pointer are checked by
// GdipCreateBitmapFromScan0.
Status GdipCreateBitmapFromGraphics(INT width, INT height, GpGraphics* graphics, GpBitmap** bitmap)
{
    if (!graphics) {
        return InvalidParameter;
    }
    return GdipCreateBitmapFromScan0(width, height, bitmap);
}

Status GdipDrawImageI(GpGraphics* graphics, GpImage* image, INT x, INT y)
{
    if (!graphics || !image) {
        return InvalidParameter;
    }
    cairo_t* cr = graphics->Begin();
    cairo_set_source_surface(cr, image->Surface(), x, y);
    cairo_paint(cr);
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    graphics->End(cr);
    return drawn ? Ok : GenericError;
}

Status GdipDrawImageRectRectI(GpGraphics* graphics, GpImage* image, INT dstx, INT dsty, INT dstwidth, INT dstheight,
                              INT srcx, INT srcy, INT srcwidth, INT srcheight, GpUnit srcUnit,
                              const GpImageAttributes*, DrawImageAbort, void*)
{
    if (!graphics || !image || srcUnit != UnitPixel || dstwidth <= 0 || dstheight <= 0 || srcwidth <= 0 ||
        srcheight <= 0) {
        return InvalidParameter;
    }
    // Only the source rectangle is sampled, so stretching never blends in
    // the pixels around it, and its edges repeat rather than fade out.
    cairo_surface_t* part = cairo_surface_create_for_rectangle(image->Surface(), srcx, srcy, srcwidth, srcheight);
    cairo_t* cr = graphics->Begin();
    // The clip is set in target pixels, before the transform. Without it the padded source below
    // would paint beyond the rectangle.
    cairo_rectangle(cr, dstx, dsty, dstwidth, dstheight);
    cairo_clip(cr);
    cairo_translate(cr, dstx, dsty);
    // The cast keeps the fraction: 10 source pixels into 15 give 1.5, where integer division would
    // give 1.
    cairo_scale(cr, static_cast<double>(dstwidth) / srcwidth, static_cast<double>(dstheight) / srcheight);
    cairo_set_source_surface(cr, part, 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_paint(cr);
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    graphics->End(cr);
    // The context's source holds its own reference to `part`; this drops the one from creation.
    cairo_surface_destroy(part);
    return drawn ? Ok : GenericError;
}

} // namespace Platform::Gdiplus
