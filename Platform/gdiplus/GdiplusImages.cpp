/*
 * Loads, creates, measures and converts bitmaps held as Cairo image surfaces, and draws them
 * scaled. The calls that make a bitmap end by wrapping a surface in a new GpImage, which belongs
 * to the caller until GdipDisposeImage deletes it. Graphics made by GdipCreateFromHDC are likewise
 * the caller's until GdipDeleteGraphics. Code that touches pixel memory directly relies on four
 * bytes per pixel and has to flush or mark the surface around the access.
 */
#include "Platform/gdiplus/GdiplusImages.h"

#include "Platform/core/Text.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/gdiplus/GdiSurfaces.h"
#include "Platform/gdiplus/Icons.h"
#include "Platform/gdiplus/detail/BmpFiles.h"
#include "Platform/gdiplus/detail/CairoCanvas.h"
#include "Platform/gdiplus/detail/GdiplusObjects.h"

#include <cairo.h>

#include <cstring>
#include <memory>

namespace Platform::Gdiplus {

namespace {

// Every image is premultiplied ARGB, whatever the file held.
cairo_surface_t* AsArgb(cairo_surface_t* surface)
{
    // Takes over the caller's reference: it comes back unchanged here, or is destroyed below once
    // its pixels are copied. The caller keeps only the result.
    if (cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32) {
        return surface;
    }
    cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(surface),
                                                       cairo_image_surface_get_height(surface));
    cairo_t* cr = cairo_create(argb);
    cairo_set_source_surface(cr, surface, 0, 0);
    // The new surface starts out clear, so painting over it leaves just the source's pixels; those
    // of a format without alpha become opaque.
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return argb;
}

} // namespace

Status GdipCreateBitmapFromFile(const char16_t* file, GpBitmap** bitmap)
{
    if (!file || !bitmap) {
        return InvalidParameter;
    }
    *bitmap = nullptr;
    const auto path = MapWindowsPath(Utf16ToUtf8(file));
    if (!path) {
        return FileNotFound;
    }
    // BMP files are sorted out first because Cairo's own loader reads PNG only.
    if (GdiDetail::IsBmpFile(*path)) {
        GdiDetail::BmpRead outcome = GdiDetail::BmpRead::Ok;
        const auto pixels = GdiDetail::ReadBmpFile(*path, &outcome);
        cairo_surface_t* surface = pixels ? GdiDetail::SurfaceOfPixels(*pixels) : nullptr;
        if (!surface) {
            // Pixels that were read but got no surface mean OutOfMemory; no pixels at all mean the
            // file could not be decoded.
            return pixels ? OutOfMemory : UnknownImageFormat;
        }
        *bitmap = new GpImage(surface);
        return Ok;
    }
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path->c_str());
    // Cairo reports failure through the status of the surface it returns, not with a null pointer,
    // so an error surface is destroyed like any other.
    const cairo_status_t status = cairo_surface_status(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        // Cairo tells a file that is no PNG by running out of memory.
        return status == CAIRO_STATUS_FILE_NOT_FOUND ? FileNotFound : UnknownImageFormat;
    }
    *bitmap = new GpImage(AsArgb(surface));
    return Ok;
}

Status GdipCreateBitmapFromScan0(INT width, INT height, GpBitmap** bitmap)
{
    if (!bitmap || width <= 0 || height <= 0) {
        return InvalidParameter;
    }
    // Cairo fills a new image surface with zeros, which is transparent. A side longer than Cairo
    // allows fails here too and is also reported as OutOfMemory.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return OutOfMemory;
    }
    *bitmap = new GpImage(surface);
    return Ok;
}

Status GdipGetImageWidth(GpImage* image, UINT* width)
{
    if (!image || !width) {
        return InvalidParameter;
    }
    *width = static_cast<UINT>(cairo_image_surface_get_width(image->Surface()));
    return Ok;
}

Status GdipGetImageHeight(GpImage* image, UINT* height)
{
    if (!image || !height) {
        return InvalidParameter;
    }
    *height = static_cast<UINT>(cairo_image_surface_get_height(image->Surface()));
    return Ok;
}

Status GdipBitmapGetPixel(GpBitmap* bitmap, INT x, INT y, std::uint32_t* argb)
{
    if (!bitmap || !argb || x < 0 || y < 0 || x >= cairo_image_surface_get_width(bitmap->Surface()) ||
        y >= cairo_image_surface_get_height(bitmap->Surface())) {
        return InvalidParameter;
    }
    // Pending drawing has to reach the pixel memory before it is read directly.
    cairo_surface_flush(bitmap->Surface());
    const unsigned char* data = cairo_image_surface_get_data(bitmap->Surface());
    // Rows lie `stride` bytes apart. With a stride of 40, pixel (2, 3) starts at byte 3 * 40 + 2 *
    // 4 = 128.
    const int stride = cairo_image_surface_get_stride(bitmap->Surface());
    *argb = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
    return Ok;
}

Status GdipDisposeImage(GpImage* image)
{
    if (!image) {
        return InvalidParameter;
    }
    delete image;
    return Ok;
}

Status GdipCreateBitmapFromHICON(HICON icon, GpBitmap** bitmap)
{
    const auto pixels = IconPixels(icon);
    if (!pixels || !bitmap) {
        return InvalidParameter;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels->width, pixels->height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return OutOfMemory;
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Copied row by row because the icon's pixels are packed at `width` per row, while the
    // distance between surface rows is Cairo's choice.
    for (int y = 0; y < pixels->height; ++y) {
        std::memcpy(data + static_cast<std::ptrdiff_t>(y) * stride,
                    pixels->argb.data() + static_cast<std::ptrdiff_t>(y) * pixels->width,
                    static_cast<std::size_t>(pixels->width) * 4);
    }
    // Tells Cairo that the memory was written without it, so that it does not go on using anything
    // cached from before.
    cairo_surface_mark_dirty(surface);
    *bitmap = new GpImage(surface);
    return Ok;
}

Status GdipCreateHBITMAPFromBitmap(GpBitmap* bitmap, HBITMAP* result, ARGB background)
{
    if (!bitmap || !result) {
        return InvalidParameter;
    }
    *result = nullptr;
    GdiPixels pixels;
    pixels.width = cairo_image_surface_get_width(bitmap->Surface());
    pixels.height = cairo_image_surface_get_height(bitmap->Surface());
    pixels.argb.assign(static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height), 0);
    {
        // The canvas works on `pixels`, so this block ends its life before the pixels are moved
        // into the GDI bitmap.
        GdiDetail::CairoCanvas canvas(pixels);
        cairo_t* cr = canvas.Context();
        // SOURCE stores the background as it is, alpha included; OVER then blends the image onto
        // it. Half-transparent red on opaque white comes out pink and opaque.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        SetSourceArgb(cr, background);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_set_source_surface(cr, bitmap->Surface(), 0, 0);
        cairo_paint(cr);
        if (!canvas.Ok()) {
            return GenericError;
        }
    }
    *result = CreateBitmapFromPixels(std::move(pixels));
    // A null handle is the only sign of failure here and is reported as OutOfMemory.
    return *result ? Ok : OutOfMemory;
}

Status GdipCreateFromHDC(HDC dc, GpGraphics** graphics)
{
    if (!graphics) {
        return InvalidParameter;
    }
    auto target = SelectedPixels(dc);
    if (!target) {
        return Win32Error;
    }
    *graphics = new GpGraphics(std::move(target));
    return Ok;
}

Status GdipDrawImageRectI(GpGraphics* graphics, GpImage* image, INT x, INT y, INT width, INT height)
{
    if (!graphics || !image || width <= 0 || height <= 0) {
        return InvalidParameter;
    }
    cairo_t* cr = graphics->Begin();
    // Moving before scaling keeps x and y in target pixels. An image 16 wide drawn at width 48 is
    // scaled by 3, so its right edge lands at x + 48.
    cairo_translate(cr, x, y);
    cairo_scale(cr, static_cast<double>(width) / cairo_image_surface_get_width(image->Surface()),
                static_cast<double>(height) / cairo_image_surface_get_height(image->Surface()));
    cairo_set_source_surface(cr, image->Surface(), 0, 0);
    // Edges sample the image's own border, not the clear beyond it.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    // Given in image pixels, since the scale is already in force, so the clip covers just the
    // destination rectangle. Without it the padded border would fill the rest of the target.
    cairo_rectangle(cr, 0, 0, cairo_image_surface_get_width(image->Surface()),
                    cairo_image_surface_get_height(image->Surface()));
    cairo_clip(cr);
    cairo_paint(cr);
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    graphics->End(cr);
    return drawn ? Ok : GenericError;
}

Status GdipDeleteGraphics(GpGraphics* graphics)
{
    if (!graphics) {
        return InvalidParameter;
    }
    delete graphics;
    return Ok;
}

} // namespace Platform::Gdiplus
