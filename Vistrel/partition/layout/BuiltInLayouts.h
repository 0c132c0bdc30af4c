// The fraction rectangles of the built-in layout types, in cell order. The
// product line's variant offers the whole table; the base plug-in a subset.
#pragma once

#include "Vistrel/core/containers/DPRect.h"

#include <cstdint>

namespace Lumira::BuiltInLayouts {

// Types 0-8, 11, 12 and 15-28. False and an empty list for any other type.
[[nodiscard]] bool GetFullLayoutRects(std::int32_t type, DPRects& rects);
// Types 0-8, 11, 12, 19-22, 27 and 28, with the same rectangles.
[[nodiscard]] bool GetBaseLayoutRects(std::int32_t type, DPRects& rects);

} // namespace Lumira::BuiltInLayouts
