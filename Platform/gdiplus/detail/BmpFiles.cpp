/*
 * Turns BMP files into pixels and pixels into Cairo surfaces. Reading goes from cheap checks to
 * costly ones: a regular file, the two signature bytes, the length, and only then the whole
 * content and its decoding.
 */
#include "Platform/gdiplus/detail/BmpFiles.h"

#include "Platform/files/FileSystem.h"
#include "Platform/gdiplus/BmpFile.h"

#include <cstring>
#include <fstream>

namespace Platform::GdiDetail {

namespace {

// The largest picture of the largest side at 32 bits, with its headers.
constexpr std::uintmax_t MaxBmpFileBytes = std::uintmax_t{MaxBmpSide} * MaxBmpSide * 4 + 4096;

} // namespace

bool IsBmpFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    char start[2] = {};
    return file.read(start, 2) && start[0] == 'B' && start[1] == 'M';
}

std::optional<GdiPixels> ReadBmpFile(const std::filesystem::path& path, BmpRead* outcome)
{
    std::error_code failure;
    // A directory counts as Missing too, because only regular files pass.
    if (!std::filesystem::is_regular_file(path, failure)) {
        *outcome = BmpRead::Missing;
        return std::nullopt;
    }
    if (!IsBmpFile(path)) {
        *outcome = BmpRead::NotBmp;
        return std::nullopt;
    }
    // The length is checked before reading so that an oversized file is never loaded into memory.
    // A failed size query, an oversized file, a failed read and a failed decode all end as
    // Damaged.
    const auto length = std::filesystem::file_size(path, failure);
    const auto content = !failure && length <= MaxBmpFileBytes ? ReadWholeFile(path) : std::nullopt;
    auto pixels = content ? DecodeBmpFile(std::span(reinterpret_cast<const std::uint8_t*>(content->data()),
                                                    content->size()))
                          : std::nullopt;
    *outcome = pixels ? BmpRead::Ok : BmpRead::Damaged;
    return pixels;
}

cairo_surface_t* SurfaceOfPixels(const GdiPixels& pixels)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels.width, pixels.height);
    // Cairo reports failure through a surface in error, not a null pointer, and that surface still
    // has to be destroyed.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Copied row by row because Cairo chooses the stride, which need not equal width * 4.
    for (int y = 0; y < pixels.height; ++y) {
        std::memcpy(data + static_cast<std::ptrdiff_t>(y) * stride,
                    pixels.argb.data() + static_cast<std::ptrdiff_t>(y) * pixels.width,
                    static_cast<std::size_t>(pixels.width) * 4);
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

} // namespace Platform::GdiDetail
