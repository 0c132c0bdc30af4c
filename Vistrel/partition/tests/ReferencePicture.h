// Monitor pictures against reference PNGs committed beside the tests. A
// mismatch (any channel more than 2 apart) fails and writes the picture and a
// difference image (changed pixels red over a dimmed picture) into the build
// tree; NORVIK_WRITE_REFERENCES=1 writes the references instead.
#pragma once

#include "Platform/gdiplus/MonitorPictures.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace Lumira::Testing {

namespace ReferencePictureDetail {

// Multiplies each colour by its alpha, the form cairo keeps in ARGB32. Adding 127 before dividing
// rounds to the nearest value: colour 200 at alpha 128 gives (25600 + 127) / 255 = 100. Opaque
// pixels come out unchanged and fully transparent ones become 0.
inline std::uint32_t Premultiplied(std::uint32_t argb)
{
    const std::uint32_t a = argb >> 24;
    const auto scale = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (scale((argb >> 16) & 0xFF) << 16) | (scale((argb >> 8) & 0xFF) << 8) | scale(argb & 0xFF);
}

// Takes pixels that are not yet premultiplied and converts them itself, so callers must not pass
// converted ones. Returns false when cairo cannot write the file.
inline bool WritePng(const Platform::GdiPixels& pixels, const std::filesystem::path& file)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels.width, pixels.height);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < pixels.height; ++y) {
        // Cairo's rows may be padded, so each is found by its stride in bytes, while the source
        // rows follow one another without gaps.
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < pixels.width; ++x) {
            row[x] = Premultiplied(pixels.argb[static_cast<std::size_t>(y) * pixels.width + x]);
        }
    }
    // The pixels were written behind cairo's back, and it must be told before it uses the surface.
    cairo_surface_mark_dirty(surface);
    std::filesystem::create_directories(file.parent_path());
    const bool written = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

// Premultiplied pixels of a PNG; empty when it cannot be read.
inline Platform::GdiPixels ReadPng(const std::filesystem::path& file)
{
    Platform::GdiPixels pixels;
    // On failure cairo returns an error surface, not null, so the status is checked below and the
    // surface is destroyed in either case.
    cairo_surface_t* surface = cairo_image_surface_create_from_png(file.c_str());
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    // An opaque picture is stored without alpha and read back as RGB24.
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
        (format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24)) {
        pixels.width = cairo_image_surface_get_width(surface);
        pixels.height = cairo_image_surface_get_height(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < pixels.height; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
            for (int x = 0; x < pixels.width; ++x) {
                // In RGB24 the top byte has no defined value. It is set to opaque here, since Near
                // compares alpha as well.
                pixels.argb.push_back(format == CAIRO_FORMAT_RGB24 ? 0xFF000000u | (row[x] & 0xFFFFFFu) : row[x]);
            }
        }
    }
    cairo_surface_destroy(surface);
    return pixels;
}

// Compares the four bytes separately: 100 and 102 are near, 100 and 103 are not. The values are
// made signed so that a negative difference does not wrap.
inline bool Near(std::uint32_t a, std::uint32_t b)
{
    for (int shift = 0; shift < 32; shift += 8) {
        const int ca = static_cast<int>((a >> shift) & 0xFF);
        const int cb = static_cast<int>((b >> shift) & 0xFF);
        if (ca - cb > 2 || cb - ca > 2) {
            return false;
        }
    }
    return true;
}

} // namespace ReferencePictureDetail

inline void ExpectMonitorPicture(std::size_t monitor, const std::string& name)
{
    using namespace ReferencePictureDetail;
    const std::optional<Platform::GdiPixels> picture = Platform::DrawMonitorPicture(monitor);
    ASSERT_TRUE(picture) << name;
    const std::filesystem::path reference = std::filesystem::path(PARTITION_REFERENCE_DIR) / (name + ".png");
    if (const char* write = std::getenv("NORVIK_WRITE_REFERENCES"); write != nullptr && std::string(write) == "1") {
        ASSERT_TRUE(WritePng(*picture, reference)) << reference;
        return;
    }
    // The comparison needs a premultiplied copy, because that is what ReadPng returns. The
    // original picture is kept for WritePng, which does its own conversion.
    Platform::GdiPixels actual = *picture;
    for (std::uint32_t& pixel : actual.argb) {
        pixel = Premultiplied(pixel);
    }
    const Platform::GdiPixels expected = ReadPng(reference);
    std::size_t differing = 0;
    Platform::GdiPixels difference = *picture;
    if (expected.width == actual.width && expected.height == actual.height) {
        for (std::size_t i = 0; i < actual.argb.size(); ++i) {
            const bool same = Near(actual.argb[i], expected.argb[i]);
            differing += same ? 0 : 1;
            // A quarter of the brightness: 0xC8 becomes 0x32. The mask drops the bits that the
            // shift carries over from the neighbouring channel.
            difference.argb[i] = same ? 0xFF000000u | ((picture->argb[i] >> 2) & 0x3F3F3F) : 0xFFFF0000u;
        }
    } else {
        // Different sizes cannot be compared pixel by pixel. This also happens when the reference
        // cannot be read. One more than the number of pixels cannot be a real count, and the check
        // below uses that to skip the difference image.
        differing = actual.argb.size() + 1;
    }
    if (differing != 0) {
        const std::filesystem::path out(PARTITION_MISMATCH_DIR);
        (void)WritePng(*picture, out / (name + ".png"));
        if (differing <= actual.argb.size()) {
            (void)WritePng(difference, out / (name + ".diff.png"));
        }
        ADD_FAILURE() << name << ": " << differing << " pixels differ from " << reference << "; see " << out;
    }
}

} // namespace Lumira::Testing
