// What the window tracker remembers of one window it snapped.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstdint>

namespace Lumira {

struct SnappedWindow {
    HWND window = nullptr;
    // The normal rectangle before the first snap; later snaps keep it. Only
    // its size is used: a drag gives the window that size back.
    RECT restoreRect{0, 0, 0, 0};
    // Packed cell: bits 0-7 cell, 8-15 display, 16-23 span.
    std::uint32_t cell = 0;
    // The display's layout type when the window was snapped.
    std::int32_t layoutType = 0;
    // Where the window was put in screen pixels: the cell corrected for the
    // window (fitted, frame-widened, or at its own size). A window still
    // there at the end of a drag keeps its record.
    RECT placedRect{0, 0, 0, 0};
};

} // namespace Lumira
