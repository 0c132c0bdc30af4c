/*
 * Works out the cells of a layout: the pixel rectangle of each, its drop zone and its key.
 * CellsForLayout picks the route by type: built-in layouts are cut from the stored area in
 * whole-pixel steps, while templates and grids go through fractions and FractionsToRects.
 * Whichever route is taken, the cell for the whole area is added last, under number 0. An empty
 * result means the type is unknown or a template has no monitor area, which differs from a layout
 * with no division.
 */
#include "Vistrel/partition/layout/LayoutCells.h"

#include "Vistrel/partition/layout/BuiltInLayouts.h"
#include "Vistrel/partition/layout/CellGeometry.h"
#include "Vistrel/partition/layout/LayoutTypes.h"

#include "Platform/desktop/RectMath.h"

#include <algorithm>
#include <cstdint>

namespace Lumira {

namespace {

using BuiltInLayouts::AreaCut;
using BuiltInLayouts::ZoneReach;

struct CellMaker {
    std::uint32_t display;
    PartitionCells cells;

    void Add(RECT rect, RECT zone)
    {
        // Numbers start at 1 and follow the order of adding, since 0 belongs to the whole-area
        // cell.
        const auto number = static_cast<std::uint32_t>(cells.size() + 1);
        cells.push_back({CellKey(display, number), display, rect, zone});
    }
};

// The difference is taken in 64 bits because edges held to the 32-bit range can lie further apart
// than a LONG can count. From 961 to 1920 the middle is 961 + 479 = 1440.
LONG Middle(LONG from, LONG to) { return static_cast<LONG>(from + (std::int64_t{to} - from) / 2); }

// A fraction k / n of an axis cut into halves or thirds; n is 1 for the
// near edge (k = 0) and the far edge (k = 1).
struct Step {
    std::int32_t k = 0;
    std::int32_t n = 1;
};

// Finds 1/2, 1/3 and 2/3 by exact comparison, so a table entry has to be the same float quotient.
// Any other value becomes an outer edge: 0.33f would count as the near edge, and 1 or more as the
// far one.
Step StepOf(float fraction)
{
    for (std::int32_t n = 2; n <= 3; ++n) {
        for (std::int32_t k = 1; k < n; ++k) {
            if (fraction == static_cast<float>(k) / static_cast<float>(n)) {
                return {k, n};
            }
        }
    }
    return {fraction >= 1 ? 1 : 0, 1};
}

// One axis of the stored area, cut in whole pixels: a cut at k / n lies k
// steps of size / n from the near edge, and in a spaced layout each cut
// before it adds a pixel.
class AreaAxis {
public:
    AreaAxis(LONG nearEdge, LONG farEdge, bool spaced) : near_(nearEdge), far_(farEdge), spaced_(spaced) {}

    // Where a cell whose edge is this fraction starts, or ends.
    LONG Start(float fraction) const { return Edge(StepOf(fraction), 0); }
    LONG End(float fraction) const { return Edge(StepOf(fraction), -1); }

    // The step of zones: the size over the number of cuts' parts.
    void SetParts(std::int32_t n) { parts_ = std::max(parts_, n); }
    std::int64_t Size() const { return std::int64_t{far_} - near_; }
    std::int64_t WholeStep() const { return Size() / parts_; }

private:
    // For a spaced axis from 0 to 1920 cut in thirds, the step is 640 and the cells run 0 to 640,
    // 641 to 1281 and 1282 to 1920. A start at cut k adds k pixels and an end adds k - 1. Outer
    // edges are returned as they are, so the last cell takes up what the division leaves over.
    LONG Edge(Step step, std::int32_t endShift) const
    {
        if (step.n == 1) {
            return step.k == 0 ? near_ : far_;
        }
        const std::int64_t gaps = spaced_ ? step.k + endShift : 0;
        return static_cast<LONG>(near_ + step.k * (Size() / step.n) + gaps);
    }

    LONG near_;
    LONG far_;
    bool spaced_;
    std::int32_t parts_ = 1;
};

// How far a zone reaches along an axis from the cell's near edge.
LONG Reach(const ZoneReach& reach, const AreaAxis& axis, bool exactHalf)
{
    // A full share stays in integers. Other shares go through float and are truncated: a step of
    // 960 with share 0.25 reaches 240 pixels. With exactHalf the step is half the size, whatever
    // the number of parts.
    if (reach.share == 1.0f && !exactHalf) {
        return static_cast<LONG>(axis.WholeStep());
    }
    const float step = exactHalf ? static_cast<float>(axis.Size()) * 0.5f : static_cast<float>(axis.WholeStep());
    return Platform::TruncatedLong(step * reach.share);
}

void ZoneAlong(const ZoneReach& reach, const AreaAxis& axis, bool exactHalf, LONG& zoneNear, LONG& zoneFar)
{
    switch (reach.kind) {
    case ZoneReach::Kind::WholeCell:
        break;
    case ZoneReach::Kind::FromStart:
        zoneFar = zoneNear + Reach(reach, axis, exactHalf);
        break;
    case ZoneReach::Kind::Inset: {
        const LONG inset = Reach(reach, axis, exactHalf);
        zoneNear += inset;
        zoneFar -= inset;
        break;
    }
    }
}

} // namespace

PartitionCells BuiltInCells(std::int32_t type, std::uint32_t display, const RECT& area, bool windows7)
{
    const BuiltInLayouts::Layout* layout = LayoutTypes::IsCutFromArea(type) ? BuiltInLayouts::Find(type) : nullptr;
    // Zones are matched to rectangles by index, so a table whose counts differ yields no cells;
    // CellsForLayout then returns the whole-area cell alone.
    if (layout == nullptr || !layout->cut || layout->cut->zones.size() != layout->rects.size()) {
        return {};
    }
    const AreaCut& cut = *layout->cut;
    AreaAxis x(area.left, area.right, cut.spaced);
    AreaAxis y(area.top, area.bottom, cut.spaced);
    // This pass over all rectangles has to finish before any zone is computed, because a later
    // cell may still raise the number of parts.
    for (const DPRect& f : layout->rects) {
        for (float edge : {f.left, f.right}) {
            x.SetParts(StepOf(edge).n);
        }
        for (float edge : {f.top, f.bottom}) {
            y.SetParts(StepOf(edge).n);
        }
    }
    CellMaker m{display, {}};
    for (std::size_t i = 0; i < layout->rects.size(); ++i) {
        const DPRect& f = layout->rects[i];
        const RECT rect{x.Start(f.left), y.Start(f.top), x.End(f.right), y.End(f.bottom)};
        RECT zone = rect;
        ZoneAlong(cut.zones[i].x, x, cut.exactHalf, zone.left, zone.right);
        ZoneAlong(cut.zones[i].y, y, cut.exactHalf, zone.top, zone.bottom);
        if (windows7) {
            zone = {zone.left + 2, zone.top + 2, zone.right - 2, zone.bottom - 2};
        }
        m.Add(rect, zone);
    }
    return std::move(m.cells);
}

PartitionCells CellsFromFractions(std::uint32_t display, const RECT& workArea, const DPRects& fractions)
{
    std::vector<RECT> rects;
    FractionsToRects(workArea.right - workArea.left, workArea.bottom - workArea.top, fractions, rects, workArea.left,
                     workArea.top);
    CellMaker m{display, {}};
    // Cell numbers stop at 255: the key has eight bits for them.
    for (std::size_t i = 0; i < rects.size() && i < 255; ++i) {
        const RECT& r = rects[i];
        // The zone is the upper left quarter of the cell: one from (0, 0) to (960, 1080) gets a
        // zone up to (480, 540).
        m.Add(r, {r.left, r.top, Middle(r.left, r.right), Middle(r.top, r.bottom)});
    }
    return std::move(m.cells);
}

PartitionCell WholeAreaCell(std::uint32_t display, const RECT& area, bool windows7)
{
    // With windows7 set, the zone's right and bottom lie before its left and top, so it encloses
    // nothing. Otherwise it has no height and lies along the area's top edge.
    const RECT zone = windows7 ? RECT{0, 0, -1, -1} : RECT{area.left, area.top, area.right, area.top};
    return {CellKey(display, 0), display, area, zone};
}

std::optional<AppliedLayout> CellsForLayout(std::int32_t type, std::uint32_t display, const LayoutArea& area,
                                            ILayoutRectsSource& source)
{
    AppliedLayout applied;
    const RECT& fractionArea = area.monitor ? *area.monitor : area.stored;
    if (type == LayoutTypes::WholeArea) {
        // No division: cell 0 alone.
    } else if (LayoutTypes::IsCutFromArea(type)) {
        applied.cells = BuiltInCells(type, display, area.stored, area.windows7);
    } else if (LayoutTypes::IsTemplateLayout(type)) {
        if (!area.monitor) {
            return std::nullopt;
        }
        DPRects rects;
        if (!source.GetTemplateRects(display, rects, LayoutTypes::TemplateIndexOf(type)) || rects.empty()) {
            // Without usable template rectangles, one cell covers the monitor area.
            rects = {{0, 0, 1, 1}};
        }
        applied.cells = CellsFromFractions(display, *area.monitor, rects);
        std::vector<RECT> pixels;
        for (const PartitionCell& cell : applied.cells) {
            pixels.push_back(cell.rect);
        }
        // Copied before the whole-area cell is added, so the list holds the template's own cells
        // only.
        applied.templateCells = std::move(pixels);
    } else if (type == LayoutTypes::DefaultGrid) {
        DPRects rects;
        source.GetDefaultGrid(display, rects);
        applied.cells = CellsFromFractions(display, fractionArea, rects);
    } else if (LayoutTypes::IsGridLayout(type)) {
        // The list goes in with the layout type as the left of its only rectangle, type 5 as {5,
        // 0, 0, 0}, where the DefaultGrid branch passes an empty one. What the call leaves in it
        // is cut into cells.
        DPRects rects{{static_cast<float>(type), 0, 0, 0}};
        source.GetDefaultGrid(display, rects);
        applied.cells = CellsFromFractions(display, fractionArea, rects);
    } else {
        return std::nullopt;
    }
    // Last in the list although its number is 0: cell n sits at index n - 1, and this one at the
    // back.
    applied.cells.push_back(WholeAreaCell(display, area.stored, area.windows7));
    return applied;
}

} // namespace Lumira
