// The built-in layout types: their fraction rectangles in cell order, and for
// the layouts cut straight from a display's stored area (LayoutCells.h) how
// their pixels follow from those fractions and where each cell's drop zone
// lies. The product line's variant offers the whole table; the base plug-in a
// subset.
#pragma once

#include "Vistrel/core/containers/DPRect.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Lumira::BuiltInLayouts {

// A drop zone along one axis of its cell. A share is of the layout's step on
// that axis (the size over the number of columns or rows its fractions cut).
struct ZoneReach {
    enum class Kind : std::uint8_t {
        WholeCell, // the cell's own extent
        FromStart, // from the cell's near edge, `share` of the step
        Inset,     // the cell less `share` of the step at each end
    };
    Kind kind = Kind::WholeCell;
    float share = 0;
};

struct CellZone {
    ZoneReach x;
    ZoneReach y;
};

struct AreaCut {
    // Neighbouring cells one pixel apart: the near cell keeps the cut line,
    // the far one starts a pixel on, and each later line moves one further.
    // Otherwise they share the line.
    bool spaced = false;
    // The step for zones is the exact half (size x 0.5 in single precision)
    // rather than the whole pixels of size / 2.
    bool exactHalf = false;
    // One per cell.
    std::vector<CellZone> zones;
};

struct Layout {
    std::int32_t type = 0;
    bool inBase = false;
    std::vector<DPRect> rects;
    // Only for LayoutTypes::IsCutFromArea.
    std::optional<AreaCut> cut;
};

// Null for a type without a built-in table.
const Layout* Find(std::int32_t type);

// Types 0-8, 11, 12 and 15-28. False and an empty list for any other type.
[[nodiscard]] bool GetFullLayoutRects(std::int32_t type, DPRects& rects);
// Types 0-8, 11, 12, 19-22, 27 and 28, with the same rectangles.
[[nodiscard]] bool GetBaseLayoutRects(std::int32_t type, DPRects& rects);

} // namespace Lumira::BuiltInLayouts
