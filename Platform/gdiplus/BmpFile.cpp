/*
 * Decodes a BMP in two stages: ReadHeaders checks the fields and boils them down to a Layout, and
 * DecodeBmpFile then walks the rows with it. The small byte readers and the pixel loop index
 * without any check of their own, so they depend on ReadHeaders returning a Layout only when the
 * headers and the whole pixel area lie within the bytes. Any change to the reads therefore needs a
 * matching change to those checks.
 */
#include "Platform/gdiplus/BmpFile.h"

namespace Platform {

namespace {

constexpr std::size_t FileHeaderSize = 14;
constexpr std::uint32_t InfoHeaderSize = 40;
constexpr std::uint32_t V4HeaderSize = 108;
constexpr std::uint32_t V5HeaderSize = 124;
constexpr std::uint32_t BI_RGB = 0;
constexpr std::uint32_t BI_BITFIELDS = 3;
// Read as a little-endian number, a pixel stored as the bytes blue, green, red, alpha has exactly
// these masks, which is why the pixel loop finds red at byte 2 and blue at byte 0.
constexpr std::uint32_t RedMask = 0x00FF0000u;
constexpr std::uint32_t GreenMask = 0x0000FF00u;
constexpr std::uint32_t BlueMask = 0x000000FFu;
constexpr std::uint32_t AlphaMask = 0xFF000000u;
// A colour table is meaningless at 24 and 32 bits; a file may carry one, no larger.
constexpr std::uint32_t MaxColourTable = 256;

// Puts the value together byte by byte, low byte first, so alignment and the host's byte order do
// not matter. The caller must have made sure that at + 1 is in range; for Dword and Long it is at
// + 3.
std::uint16_t Word(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::uint32_t Dword(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes[at + 2]) << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

// Reinterprets the bits as signed, so FF FF FF FF reads as -1; a negative height reaches
// ReadHeaders this way.
std::int32_t Long(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::int32_t>(Dword(bytes, at));
}

// `height` is positive, with the row direction kept apart in `topDown`. `offset` and `stride`
// count bytes and are 64 bits wide, so that sizes can be multiplied without wrapping.
struct Layout {
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bitsPerPixel = 0;
    bool alpha = false;
    std::uint64_t offset = 0;
    std::uint64_t stride = 0;
};

std::optional<Layout> ReadHeaders(std::span<const std::uint8_t> bytes)
{
    // 18 bytes cover the file header and the size field of the info header, which is as far as the
    // code reads before the next length check.
    if (!LooksLikeBmp(bytes) || bytes.size() < FileHeaderSize + 4) {
        return std::nullopt;
    }
    const std::uint32_t fileSize = Dword(bytes, 2);
    const std::uint32_t offBits = Dword(bytes, 10);
    // A size of 0 is what some writers leave; a larger one than the bytes is a cut file.
    if ((fileSize != 0 && fileSize > bytes.size()) || Word(bytes, 6) != 0 || Word(bytes, 8) != 0) {
        return std::nullopt;
    }
    const std::uint32_t headerSize = Dword(bytes, FileHeaderSize);
    if (headerSize != InfoHeaderSize && headerSize != V4HeaderSize && headerSize != V5HeaderSize) {
        return std::nullopt;
    }
    // The subtraction cannot wrap, since at least 18 bytes are there. Once this passes, the fixed
    // fields below are readable: the last ends at 36 + 4 = 40, the length of the shortest header
    // accepted.
    if (bytes.size() - FileHeaderSize < headerSize) {
        return std::nullopt;
    }
    const std::size_t info = FileHeaderSize;
    const std::int32_t width = Long(bytes, info + 4);
    const std::int32_t height = Long(bytes, info + 8);
    const std::uint16_t planes = Word(bytes, info + 12);
    const std::uint16_t bitCount = Word(bytes, info + 14);
    const std::uint32_t compression = Dword(bytes, info + 16);
    const std::uint32_t sizeImage = Dword(bytes, info + 20);
    const std::uint32_t coloursUsed = Dword(bytes, info + 32);
    const std::uint32_t coloursImportant = Dword(bytes, info + 36);
    // INT32_MIN has no positive counterpart: it is refused with every other height too large.
    if (width <= 0 || width > MaxBmpSide || height == 0 || height < -MaxBmpSide || height > MaxBmpSide ||
        planes != 1 || (bitCount != 24 && bitCount != 32) || coloursUsed > MaxColourTable ||
        coloursImportant > coloursUsed) {
        return std::nullopt;
    }
    Layout layout;
    layout.width = width;
    // The range check above keeps the height at -16384 or more, so negating it cannot overflow.
    layout.height = height < 0 ? -height : height;
    layout.topDown = height < 0;
    layout.bitsPerPixel = bitCount;
    // Grows as optional parts turn up; in the end the pixel offset may not lie before it.
    std::uint64_t headersEnd = FileHeaderSize + headerSize;
    if (compression == BI_BITFIELDS) {
        // Only the masks of the plain byte order are drawn; others would need a general converter.
        if (bitCount != 32) {
            return std::nullopt;
        }
        // The masks start 40 bytes into the info header in every case: just behind a short header,
        // or as fields inside a longer one. Only the short form therefore needs the extra 12 bytes
        // and a length check of its own.
        const std::size_t masks = info + InfoHeaderSize;
        if (headerSize == InfoHeaderSize) {
            headersEnd += 12; // the three masks follow the short header
            if (bytes.size() < headersEnd) {
                return std::nullopt;
            }
        }
        if (Dword(bytes, masks) != RedMask || Dword(bytes, masks + 4) != GreenMask ||
            Dword(bytes, masks + 8) != BlueMask) {
            return std::nullopt;
        }
        if (headerSize != InfoHeaderSize) {
            // Only the longer headers have this fourth mask. Zero means the fourth byte is not
            // alpha, and the picture stays opaque.
            const std::uint32_t alphaMask = Dword(bytes, masks + 12);
            if (alphaMask != 0 && alphaMask != AlphaMask) {
                return std::nullopt;
            }
            layout.alpha = alphaMask == AlphaMask;
        }
    } else if (compression != BI_RGB) {
        return std::nullopt;
    }
    // Four bytes for each table entry; the limit of 256 entries keeps this at 1024 bytes or less.
    headersEnd += static_cast<std::uint64_t>(coloursUsed) * 4;
    // Rounds a row up to whole 32-bit units: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 is 3,
    // and 3 * 4 gives 12 bytes for 9 bytes of pixels.
    layout.stride = (static_cast<std::uint64_t>(width) * bitCount + 31) / 32 * 4;
    const std::uint64_t imageSize = layout.stride * static_cast<std::uint64_t>(layout.height);
    // This check is what the pixel loop rests on. The side limit keeps the image at 2^30 bytes or
    // less, so the 64-bit sums cannot wrap. A stated image size may be 0 or too large, but not too
    // small.
    if (offBits < headersEnd || (sizeImage != 0 && sizeImage < imageSize) ||
        static_cast<std::uint64_t>(offBits) + imageSize > bytes.size() ||
        (fileSize != 0 && static_cast<std::uint64_t>(offBits) + imageSize > fileSize)) {
        return std::nullopt;
    }
    layout.offset = offBits;
    return layout;
}

std::uint32_t Premultiplied(std::uint32_t alpha, std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    // Adding 127 rounds to the nearest value: 100 at alpha 130 is 13000 / 255 = 50.98 and gives
    // 51, where plain division would give 50. At alpha 255 the value comes out unchanged.
    const auto scale = [alpha](std::uint32_t value) { return (value * alpha + 127) / 255; };
    return (alpha << 24) | (scale(red) << 16) | (scale(green) << 8) | scale(blue);
}

} // namespace

bool LooksLikeBmp(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

std::optional<GdiPixels> DecodeBmpFile(std::span<const std::uint8_t> bytes)
{
    const auto layout = ReadHeaders(bytes);
    if (!layout) {
        return std::nullopt;
    }
    GdiPixels pixels;
    pixels.width = layout->width;
    pixels.height = layout->height;
    // The input bounds this allocation, because the layout is only returned when the bytes hold
    // every pixel.
    pixels.argb.resize(static_cast<std::size_t>(layout->width) * static_cast<std::size_t>(layout->height));
    const std::size_t step = static_cast<std::size_t>(layout->bitsPerPixel / 8);
    for (int row = 0; row < layout->height; ++row) {
        // In a bottom-up file of 3 rows, output row 0 comes from file row 2.
        const int fileRow = layout->topDown ? row : layout->height - 1 - row;
        const std::size_t start = static_cast<std::size_t>(layout->offset + layout->stride * static_cast<std::uint64_t>(fileRow));
        std::uint32_t* out = pixels.argb.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(layout->width);
        for (int x = 0; x < layout->width; ++x) {
            const std::size_t at = start + static_cast<std::size_t>(x) * step;
            // Byte 3 exists only in 32-bit pixels. `alpha` is never set for 24 bits, so the read
            // cannot run into the next pixel or past the end.
            const std::uint32_t alpha = layout->alpha ? bytes[at + 3] : 0xFFu;
            out[x] = Premultiplied(alpha, bytes[at + 2], bytes[at + 1], bytes[at]);
        }
    }
    return pixels;
}

} // namespace Platform
