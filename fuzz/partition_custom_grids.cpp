// A display's stored "CustomGrids" value: any bytes. No more cells come back
// than whole rectangles follow the reference, and each cell converts to pixels
// of the reference area without leaving the 32-bit range.
#include "Vistrel/partition/data/CustomGridsValue.h"
#include "Vistrel/partition/layout/CellGeometry.h"

#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Lumira;
    DPRects rects;
    const bool read = ReadCustomGridsValue(std::span<const BYTE>(data, size), rects);
    const std::size_t whole = size < 4 ? 0 : (size - 4) / 16;
    if ((!read && !rects.empty()) || (whole > 0 && rects.size() > whole - 1) || (whole == 0 && read)) {
        std::abort();
    }
    std::vector<RECT> pixels;
    FractionsToRects(1920, 1040, rects, pixels, -1920, 0);
    if (pixels.size() != rects.size()) {
        std::abort();
    }
    return 0;
}
