// ICO files built in memory for the icon tests: PNG entries of one colour,
// encoded by Cairo, behind a directory whose fields a test may spoil.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

namespace GdiplusTests {

using Bytes = std::vector<std::uint8_t>;

// A PNG of one premultiplied ARGB colour.
inline Bytes SolidPng(int width, int height, std::uint32_t argb)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x) {
            row[x] = argb;
        }
    }
    cairo_surface_mark_dirty(surface);
    Bytes png;
    cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, const unsigned char* bytes, unsigned int length) {
            auto* out = static_cast<Bytes*>(closure);
            out->insert(out->end(), bytes, bytes + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &png);
    cairo_surface_destroy(surface);
    return png;
}

struct IcoImage {
    int size = 0; // the directory's width and height (256 is written as 0)
    Bytes data;
};

inline void PutWord(Bytes& out, std::size_t at, std::uint32_t value)
{
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline void PutDword(Bytes& out, std::size_t at, std::uint32_t value)
{
    PutWord(out, at, value & 0xFFFF);
    PutWord(out, at + 2, value >> 16);
}

// Header, directory, then the images in order.
inline Bytes IcoFile(const std::vector<IcoImage>& images)
{
    Bytes out(6 + 16 * images.size(), 0);
    PutWord(out, 2, 1);
    PutWord(out, 4, static_cast<std::uint32_t>(images.size()));
    for (std::size_t i = 0; i < images.size(); ++i) {
        const std::size_t at = 6 + 16 * i;
        out[at] = static_cast<std::uint8_t>(images[i].size == 256 ? 0 : images[i].size);
        out[at + 1] = out[at];
        PutWord(out, at + 4, 1);
        PutWord(out, at + 6, 32);
        PutDword(out, at + 8, static_cast<std::uint32_t>(images[i].data.size()));
        PutDword(out, at + 12, static_cast<std::uint32_t>(out.size()));
        out.insert(out.end(), images[i].data.begin(), images[i].data.end());
    }
    return out;
}

inline constexpr std::uint32_t kRed = 0xFFFF0000u;
inline constexpr std::uint32_t kBlue = 0xFF0000FFu;

// 16 pixels red, 32 pixels blue: which one was chosen shows in the colour.
inline Bytes TwoSizeIco() { return IcoFile({{16, SolidPng(16, 16, kRed)}, {32, SolidPng(32, 32, kBlue)}}); }

} // namespace GdiplusTests
