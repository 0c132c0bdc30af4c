// How a layout type becomes a display's cells and drop zones: the built-in
// layouts cut from the area (LayoutTypes::IsCutFromArea) in whole pixels of
// the display's stored area, by their own fractions and zones
// (BuiltInLayouts.h); every other layout through FractionsToRects against the
// monitor's work area; and the whole-area cell 0 last.
#pragma once

#include "Vistrel/core/containers/DPRect.h"
#include "Vistrel/partition/layout/PartitionCell.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Lumira {

using PartitionCells = std::vector<PartitionCell>;

// Where the fraction layouts come from: the partition plug-in.
class ILayoutRectsSource {
public:
    virtual ~ILayoutRectsSource() = default;
    virtual bool GetTemplateRects(std::uint32_t display, DPRects& rects, std::int32_t templateIndex) = 0;
    virtual bool GetDefaultGrid(std::uint32_t display, DPRects& rects) = 0;
};

struct LayoutArea {
    // The display area the partition manager keeps.
    RECT stored;
    // The monitor's work area read now; none when it cannot be read.
    std::optional<RECT> monitor;
    // Windows 7 or later: zones of the built-in cells shrink and cell 0 gets none.
    bool windows7 = true;
};

struct AppliedLayout {
    PartitionCells cells;
    // A template's pixel rectangles, the editing model's working cells.
    std::optional<std::vector<RECT>> templateCells;
};

// The layouts cut from the area; empty for any other type.
PartitionCells BuiltInCells(std::int32_t type, std::uint32_t display, const RECT& area, bool windows7);

// Cells 1, 2, 3 … of the fractions against the work area, each zone the cell's
// top-left quarter.
PartitionCells CellsFromFractions(std::uint32_t display, const RECT& workArea, const DPRects& fractions);

PartitionCell WholeAreaCell(std::uint32_t display, const RECT& area, bool windows7);

// The display's cells for the type, cell 0 included; none when the type has
// no cells (13, 14, above 31, -1) or a template's monitor cannot be read, and
// then the display's cells stay as they are. Type 0 gives cell 0 alone.
std::optional<AppliedLayout> CellsForLayout(std::int32_t type, std::uint32_t display, const LayoutArea& area,
                                            ILayoutRectsSource& source);

} // namespace Lumira
