// Cairo drawing straight onto a GdiPixels buffer (premultiplied ARGB32, the
// same words Cairo uses), for the GDI and GDI+ stand-ins. A window's surface
// is painted on its thread and copied on others (the monitor pictures), so
// all drawing onto and copying of shared pixels holds one lock.
#pragma once

#include "Platform/gdiplus/GdiSurfaces.h"

#include <cairo.h>

#include <mutex>
#include <optional>

namespace Platform::GdiDetail {

// Held while pixels that another thread may see are drawn or copied;
// recursive, so a drawing step may copy.
std::recursive_mutex& PixelsMutex();

class CairoCanvas {
public:
    explicit CairoCanvas(GdiPixels& pixels)
        : lock_(PixelsMutex()),
          surface_(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.argb.data()),
                                                       CAIRO_FORMAT_ARGB32, pixels.width, pixels.height,
                                                       pixels.width * 4)),
          cr_(cairo_create(surface_))
    {
    }
    ~CairoCanvas()
    {
        cairo_destroy(cr_);
        cairo_surface_flush(surface_);
        cairo_surface_destroy(surface_);
    }
    CairoCanvas(const CairoCanvas&) = delete;
    CairoCanvas& operator=(const CairoCanvas&) = delete;

    cairo_t* Context() const { return cr_; }
    bool Ok() const { return cairo_status(cr_) == CAIRO_STATUS_SUCCESS; }

private:
    std::lock_guard<std::recursive_mutex> lock_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

// Copies a Cairo image surface (any format) into premultiplied ARGB pixels;
// nullopt for a surface in error or of no size.
std::optional<GdiPixels> PixelsOfSurface(cairo_surface_t* surface);

} // namespace Platform::GdiDetail
