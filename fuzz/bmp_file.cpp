// BMP files come from the image folders, which a user may fill: refused or
// decoded whole, every pixel a premultiplied colour of the size read.
#include "Platform/gdiplus/BmpFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto pixels = Platform::DecodeBmpFile(std::span(data, size));
    if (pixels) {
        if (pixels->width <= 0 || pixels->height <= 0 ||
            pixels->argb.size() != static_cast<std::size_t>(pixels->width) * static_cast<std::size_t>(pixels->height)) {
            std::abort();
        }
        for (const std::uint32_t argb : pixels->argb) {
            const std::uint32_t alpha = argb >> 24;
            if (((argb >> 16) & 0xFF) > alpha || ((argb >> 8) & 0xFF) > alpha || (argb & 0xFF) > alpha) {
                std::abort();
            }
        }
    }
    return 0;
}
