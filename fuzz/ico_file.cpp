// ICO files, which the layout menu and the desktop's window icons load from
// disk: the directory is read with every entry inside the bytes, and an image
// decodes to no more than the size its PNG header allows.
#include "Platform/gdiplus/IcoFile.h"

#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    if (const auto directory = Platform::ReadIcoDirectory(bytes)) {
        for (const Platform::IcoEntry& entry : *directory) {
            if (entry.length == 0 || static_cast<std::uint64_t>(entry.offset) + entry.length > size) {
                std::abort();
            }
        }
        if (!Platform::PickIcoEntry(*directory, 16)) {
            std::abort();
        }
    }
    for (const int wanted : {16, 32}) {
        const auto pixels = Platform::DecodeIcoImage(bytes, wanted);
        if (pixels && (pixels->width <= 0 || pixels->height <= 0 || pixels->width > 1024 || pixels->height > 1024 ||
                       pixels->argb.size() != static_cast<std::size_t>(pixels->width) * pixels->height)) {
            std::abort();
        }
    }
    return 0;
}
