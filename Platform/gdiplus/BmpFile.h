// The BMP file format, read from outside bytes: a 14-byte file header ("BM",
// file size, two reserved words, pixel offset), an info header of 40, 108 or
// 124 bytes, then uncompressed rows of 24 or 32 bits per pixel padded to four
// bytes, bottom-up unless the height is negative. 32-bit pixels are opaque
// unless bit fields name an alpha mask. Every field is checked against the
// format and every length and offset against the bytes: a damaged file is a
// nullopt, never a read past the end.
#pragma once

#include "Platform/gdiplus/GdiSurfaces.h"

#include <cstdint>
#include <optional>
#include <span>

namespace Platform {

// Larger pictures are refused before anything is allocated for them.
inline constexpr int MaxBmpSide = 16384;

// Premultiplied ARGB, top row first.
std::optional<GdiPixels> DecodeBmpFile(std::span<const std::uint8_t> bytes);
// Whether the bytes start as a BMP file does (the reader still may refuse it).
bool LooksLikeBmp(std::span<const std::uint8_t> bytes);

} // namespace Platform
