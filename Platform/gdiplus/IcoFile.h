// The ICO file format, read from outside bytes: a 6-byte header (reserved 0,
// type 1, count), 16-byte directory entries (width and height, 0 meaning 256;
// the image's length and offset), images as PNG streams. Entries holding
// classic bitmaps are passed over. Every length and offset is checked against
// the bytes; damaged data is a nullopt, never a read past the end.
#pragma once

#include "Platform/gdiplus/GdiSurfaces.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace Platform {

struct IcoEntry {
    int width = 0;
    int height = 0;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};

// The directory; nullopt for a bad header, no entries, or an entry whose image
// lies (even partly) outside the bytes.
std::optional<std::vector<IcoEntry>> ReadIcoDirectory(std::span<const std::uint8_t> bytes);
// The entry that suits `size` best: that size, else the smallest larger, else
// the largest. Nullopt for an empty list.
std::optional<IcoEntry> PickIcoEntry(const std::vector<IcoEntry>& entries, int size);
// The best image for `size`, decoded (premultiplied ARGB, at the entry's own
// size); nullopt for a damaged file or no PNG image in it.
std::optional<GdiPixels> DecodeIcoImage(std::span<const std::uint8_t> bytes, int size);

// An ICO file of one entry holding `png`, a picture of `width` x `height`.
std::vector<std::uint8_t> IcoFromPng(std::span<const std::uint8_t> png, int width, int height);

} // namespace Platform
