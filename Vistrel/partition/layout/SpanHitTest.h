// Which half or corner of a screen picture the pointer is over: a cell part
// (LayoutTypes.h: 1-8 the halves and quarters), 9 on the picture's border, 0
// in the middle, -1 outside the picture.
#pragma once

#include "Vistrel/partition/layout/LayoutTypes.h"

#include "Platform/core/WinTypes.h"

#include <cstdint>

namespace Lumira {

struct ScreenPicture {
    RECT rect;
    // x, y, width, height.
    LONG frameX = 0;
    LONG frameY = 0;
    LONG frameWidth = 0;
    LONG frameHeight = 0;
    LONG border = 0;
    std::int32_t lastBorder = 0;
};

namespace Spans {
inline constexpr std::int32_t Outside = -1;
inline constexpr std::int32_t Middle = CellParts::Whole;
inline constexpr std::int32_t Border = 9;
// Inner sizes from which a fifth band counts.
inline constexpr LONG MinBandSize = 40;
} // namespace Spans

// With `borderFirst` (the plug-in's cell band) the picture's border strips
// answer before the fifths, and the strip is kept in `lastBorder`.
std::int32_t SpanHitTest(ScreenPicture& picture, POINT point, bool borderFirst);

} // namespace Lumira
