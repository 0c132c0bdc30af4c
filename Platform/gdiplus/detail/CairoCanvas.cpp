/*
 * Holds the lock shared by all pixel drawing, and copies a Cairo surface into a new pixel buffer
 * by painting it there through a CairoCanvas.
 */
#include "Platform/gdiplus/detail/CairoCanvas.h"

namespace Platform::GdiDetail {

std::recursive_mutex& PixelsMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

std::optional<GdiPixels> PixelsOfSurface(cairo_surface_t* surface)
{
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        return std::nullopt;
    }
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    // Cairo answers 0 for the size of a surface that is not an image, so those end here too.
    if (width <= 0 || height <= 0) {
        return std::nullopt;
    }
    GdiPixels pixels;
    pixels.width = width;
    pixels.height = height;
    pixels.argb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    // Painting converts any format into premultiplied ARGB.
    CairoCanvas canvas(pixels);
    cairo_set_source_surface(canvas.Context(), surface, 0, 0);
    // SOURCE replaces the target, alpha included, instead of blending with it.
    cairo_set_operator(canvas.Context(), CAIRO_OPERATOR_SOURCE);
    cairo_paint(canvas.Context());
    // Cairo contexts keep their first error, so one check covers all the steps above.
    if (!canvas.Ok()) {
        return std::nullopt;
    }
    return pixels;
}

} // namespace Platform::GdiDetail
