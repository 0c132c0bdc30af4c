// What the GDI+ handles hold: an image is a Cairo ARGB32 surface; graphics
// draw on an image's surface or on a DC's pixels, which they keep alive.
#pragma once

#include "Platform/gdiplus/GdiSurfaces.h"
#include "Platform/gdiplus/GdiplusImages.h"
#include "Platform/gdiplus/detail/CairoCanvas.h"

#include <cairo.h>

#include <memory>

namespace Platform::Gdiplus {

class GpImage {
public:
    explicit GpImage(cairo_surface_t* surface) : surface_(surface) {}
    ~GpImage() { cairo_surface_destroy(surface_); }
    GpImage(const GpImage&) = delete;
    GpImage& operator=(const GpImage&) = delete;

    cairo_surface_t* Surface() const { return surface_; }

private:
    cairo_surface_t* surface_;
};

class GpGraphics {
public:
    // On a DC's pixels.
    explicit GpGraphics(std::shared_ptr<GdiPixels> pixels)
        : pixels_(std::move(pixels)),
          surface_(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels_->argb.data()),
                                                       CAIRO_FORMAT_ARGB32, pixels_->width, pixels_->height,
                                                       pixels_->width * 4))
    {
    }
    // On an image, which may be disposed of first.
    explicit GpGraphics(GpImage& image) : surface_(cairo_surface_reference(image.Surface())) {}
    ~GpGraphics() { cairo_surface_destroy(surface_); }
    GpGraphics(const GpGraphics&) = delete;
    GpGraphics& operator=(const GpGraphics&) = delete;

    // A fresh context for one drawing call, under the pixels' lock until End.
    cairo_t* Begin() const
    {
        GdiDetail::PixelsMutex().lock();
        return cairo_create(surface_);
    }
    void End(cairo_t* cr) const
    {
        cairo_destroy(cr);
        cairo_surface_flush(surface_);
        cairo_surface_mark_dirty(surface_);
        GdiDetail::PixelsMutex().unlock();
    }

private:
    std::shared_ptr<GdiPixels> pixels_;
    cairo_surface_t* surface_;
};

// Cairo's colour from a GDI+ ARGB (not premultiplied).
inline void SetSourceArgb(cairo_t* cr, ARGB color)
{
    cairo_set_source_rgba(cr, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, (color & 0xFF) / 255.0,
                          (color >> 24) / 255.0);
}

} // namespace Platform::Gdiplus
