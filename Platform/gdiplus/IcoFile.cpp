/*
 * Reads icon files whose images are PNG streams, and wraps a single PNG as an icon file.
 * DecodeIcoImage runs the reading path: ReadIcoDirectory checks the entries, IsPlausiblePng
 * filters their images, PickIcoEntry chooses one for the wanted size and Cairo decodes it through
 * ReadPng. ReadIcoDirectory refuses entries that reach outside the file, and the later steps rely
 * on this when they cut out an image without checking again.
 */
#include "Platform/gdiplus/IcoFile.h"

#include "Platform/gdiplus/detail/CairoCanvas.h"

#include <algorithm>
#include <cstring>

namespace Platform {

namespace {

// Three 16-bit fields: reserved, type and image count.
constexpr std::size_t HeaderSize = 6;
constexpr std::size_t EntrySize = 16;
// Icons are at most 256 pixels square; a PNG that claims more is refused
// before Cairo allocates for it.
constexpr std::uint32_t MaxImageSide = 1024;
constexpr std::uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Little-endian, as the icon directory is stored. Like the two readers below it checks no bounds,
// so callers make sure the bytes are there.
std::uint16_t Word(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::uint32_t Dword(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes[at + 2]) << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

// PNG stores its numbers high byte first, unlike the directory around it: 0, 0, 1, 0 is 256.
std::uint32_t BigEndian(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return (static_cast<std::uint32_t>(bytes[at]) << 24) | (static_cast<std::uint32_t>(bytes[at + 1]) << 16) |
           (static_cast<std::uint32_t>(bytes[at + 2]) << 8) | static_cast<std::uint32_t>(bytes[at + 3]);
}

// A PNG stream whose header chunk gives a size Cairo may decode.
bool IsPlausiblePng(std::span<const std::uint8_t> image)
{
    // Signature, then the IHDR chunk: length 13, type, width and height.
    if (image.size() < 24 || std::memcmp(image.data(), PngSignature, sizeof PngSignature) != 0 ||
        BigEndian(image, 8) != 13 || std::memcmp(image.data() + 12, "IHDR", 4) != 0) {
        return false;
    }
    // The signature takes 8 bytes and the chunk's length and type 4 each, so the width is at 16
    // and the height at 20. That is why 24 bytes are required above.
    const std::uint32_t width = BigEndian(image, 16);
    const std::uint32_t height = BigEndian(image, 20);
    return width > 0 && height > 0 && width <= MaxImageSide && height <= MaxImageSide;
}

struct PngReader {
    std::span<const std::uint8_t> bytes;
    // Stays at or below the size of `bytes`, so the subtraction in ReadPng cannot wrap.
    std::size_t at = 0;
};

// Cairo calls this for one piece after another and needs exactly `length` bytes each time, so a
// short rest is an error and not a partial read.
cairo_status_t ReadPng(void* closure, unsigned char* data, unsigned int length)
{
    auto* reader = static_cast<PngReader*>(closure);
    if (length > reader->bytes.size() - reader->at) {
        return CAIRO_STATUS_READ_ERROR;
    }
    std::memcpy(data, reader->bytes.data() + reader->at, length);
    reader->at += length;
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

std::optional<std::vector<IcoEntry>> ReadIcoDirectory(std::span<const std::uint8_t> bytes)
{
    // Type 1 is an icon; cursor files, type 2, are refused.
    if (bytes.size() < HeaderSize || Word(bytes, 0) != 0 || Word(bytes, 2) != 1) {
        return std::nullopt;
    }
    const std::size_t count = Word(bytes, 4);
    // With two images the directory ends at 6 + 2 * 16 = 38, and no image may start before that.
    const std::size_t directoryEnd = HeaderSize + count * EntrySize;
    if (count == 0 || directoryEnd > bytes.size()) {
        return std::nullopt;
    }
    std::vector<IcoEntry> entries;
    entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = HeaderSize + i * EntrySize;
        IcoEntry entry;
        // One byte cannot hold 256, so the format writes it as 0.
        entry.width = bytes[at] == 0 ? 256 : bytes[at];
        entry.height = bytes[at + 1] == 0 ? 256 : bytes[at + 1];
        entry.length = Dword(bytes, at + 8);
        entry.offset = Dword(bytes, at + 12);
        // 64-bit sums: an offset near 4 GiB must not wrap into the file.
        if (entry.length == 0 || entry.offset < directoryEnd ||
            static_cast<std::uint64_t>(entry.offset) + entry.length > bytes.size()) {
            // One bad entry refuses the whole file, not just that image.
            return std::nullopt;
        }
        entries.push_back(entry);
    }
    return entries;
}

// Takes the narrowest image at least `size` wide, else the widest there is. For 40 among 16, 32,
// 48 and 256 the choice moves from 16 to 32 to 48 and stays there. Only widths are compared, the
// first of equals wins, and an empty list gives nothing.
std::optional<IcoEntry> PickIcoEntry(const std::vector<IcoEntry>& entries, int size)
{
    const IcoEntry* best = nullptr;
    for (const IcoEntry& entry : entries) {
        if (!best) {
            best = &entry;
            continue;
        }
        const bool bestFits = best->width >= size;
        const bool fits = entry.width >= size;
        // A larger image scales down better than a smaller one scales up.
        if ((fits && !bestFits) || (fits && bestFits && entry.width < best->width) ||
            (!fits && !bestFits && entry.width > best->width)) {
            best = &entry;
        }
    }
    return best ? std::optional<IcoEntry>(*best) : std::nullopt;
}

std::optional<GdiPixels> DecodeIcoImage(std::span<const std::uint8_t> bytes, int size)
{
    const auto directory = ReadIcoDirectory(bytes);
    if (!directory) {
        return std::nullopt;
    }
    std::vector<IcoEntry> pngEntries;
    // Filtered before picking, so an image that cannot be decoded here does not win over a PNG of
    // a less fitting size.
    std::copy_if(directory->begin(), directory->end(), std::back_inserter(pngEntries), [&](const IcoEntry& entry) {
        return IsPlausiblePng(bytes.subspan(entry.offset, entry.length));
    });
    const auto entry = PickIcoEntry(pngEntries, size);
    if (!entry) {
        return std::nullopt;
    }
    // Lives on the stack, which is enough because Cairo reads the whole stream before the call
    // returns.
    PngReader reader{bytes.subspan(entry->offset, entry->length)};
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(&ReadPng, &reader);
    auto pixels = GdiDetail::PixelsOfSurface(surface);
    cairo_surface_destroy(surface);
    return pixels;
}

// The PNG is copied unchanged; width and height go only into the directory and are not compared
// with its header.
std::vector<std::uint8_t> IcoFromPng(std::span<const std::uint8_t> png, int width, int height)
{
    std::vector<std::uint8_t> ico;
    // Writes the low byte first, as Word and Dword read it: put(32, 2) appends 32 and 0.
    auto put = [&ico](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            ico.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF));
        }
    };
    put(0, 2); // reserved
    put(1, 2); // icon
    put(1, 2); // one image
    // Sides of 256 and more are stored as 0, which ReadIcoDirectory reads back as 256.
    ico.push_back(static_cast<std::uint8_t>(width >= 256 ? 0 : width));
    ico.push_back(static_cast<std::uint8_t>(height >= 256 ? 0 : height));
    ico.push_back(0); // no palette
    ico.push_back(0);
    put(1, 2);  // planes
    put(32, 2); // bits per pixel
    put(static_cast<std::uint32_t>(png.size()), 4);
    put(22, 4); // the image follows the six header and sixteen entry bytes
    ico.insert(ico.end(), png.begin(), png.end());
    return ico;
}

} // namespace Platform
