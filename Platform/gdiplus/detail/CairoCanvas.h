// Cairo drawing straight onto a GdiPixels buffer (premultiplied ARGB32, the
// same words Cairo uses), for the GDI and GDI+ stand-ins.
#pragma once

#include "Platform/gdiplus/GdiSurfaces.h"

#include <cairo.h>

#include <optional>

namespace Platform::GdiDetail {

class CairoCanvas {
public:
    explicit CairoCanvas(GdiPixels& pixels)
        : surface_(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.argb.data()),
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
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

// Copies a Cairo image surface (any format) into premultiplied ARGB pixels;
// nullopt for a surface in error or of no size.
std::optional<GdiPixels> PixelsOfSurface(cairo_surface_t* surface);

} // namespace Platform::GdiDetail
