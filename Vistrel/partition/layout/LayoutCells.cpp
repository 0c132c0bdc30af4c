#include "Vistrel/partition/layout/LayoutCells.h"

#include "Vistrel/partition/layout/CellGeometry.h"
#include "Vistrel/partition/layout/LayoutTypes.h"

#include <cstdint>

namespace Lumira {

namespace {

// ⌊value × factor⌋ in single precision.
LONG Part(LONG value, float factor) { return TruncateToLong(static_cast<float>(value) * factor); }
// ⌊(size × 0.5) × factor⌋.
LONG HalfPart(LONG size, float factor) { return TruncateToLong(static_cast<float>(size) * 0.5f * factor); }

struct CellMaker {
    std::uint32_t display;
    PartitionCells cells;

    void Add(RECT rect, RECT zone)
    {
        const auto number = static_cast<std::uint32_t>(cells.size() + 1);
        cells.push_back({CellKey(display, number), display, rect, zone});
    }
};

LONG Middle(LONG from, LONG to) { return static_cast<LONG>(from + (std::int64_t{to} - from) / 2); }

} // namespace

PartitionCells BuiltInCells(std::int32_t type, std::uint32_t display, const RECT& area, bool windows7)
{
    const LONG L = area.left;
    const LONG T = area.top;
    const LONG R = area.right;
    const LONG B = area.bottom;
    const LONG W = R - L;
    const LONG H = B - T;
    const LONG h = W / 2;
    const LONG v = H / 2;
    CellMaker m{display, {}};
    switch (type) {
    case 1: {
        const LONG z = HalfPart(W, 0.6f);
        m.Add({L, T, L + h, B}, {L, T, L + z, B});
        m.Add({L + h + 1, T, R, B}, {L + h + 1, T, L + h + 1 + z, B});
        break;
    }
    case 2:
        m.Add({L, T, R, T + v}, {L, T, R, T + HalfPart(H, 0.6f)});
        m.Add({L, T + v + 1, R, B}, {L, T + v + 1, R, T + v + 1 + HalfPart(H, 0.4f)});
        break;
    case 3: {
        const LONG t = W / 3;
        const LONG inset = Part(t, 0.2f);
        m.Add({L, T, L + t, B}, {L, T, L + Part(t, 0.6f), B});
        m.Add({L + t + 1, T, L + 2 * t + 1, B}, {L + t + 1 + inset, T, L + 2 * t + 1 - inset, B});
        m.Add({L + 2 * t + 2, T, R, B}, {L + 2 * t + 2, T, L + 2 * t + 2 + Part(t, 0.6f), B});
        break;
    }
    case 4: {
        const LONG x = L + h;
        const LONG y = T + v;
        const LONG zx6 = HalfPart(W, 0.6f);
        const LONG zx4 = HalfPart(W, 0.4f);
        const LONG zy6 = HalfPart(H, 0.6f);
        const LONG zy4 = HalfPart(H, 0.4f);
        m.Add({L, T, x, y}, {L, T, L + zx6, T + zy6});
        m.Add({L, y + 1, x, B}, {L, y + 1, L + zx6, y + 1 + zy4});
        m.Add({x + 1, T, R, y}, {x + 1, T, x + 1 + zx4, T + zy6});
        m.Add({x + 1, y + 1, R, B}, {x + 1, y + 1, x + 1 + zx4, y + 1 + zy4});
        break;
    }
    case 5:
        m.Add({L, T, L + h, B}, {L, T, L + Part(h, 0.6f), T + v});
        m.Add({L + h, T, R, T + v}, {L + h, T, L + h + Part(h, 0.4f), T + Part(v, 0.6f)});
        m.Add({L + h, T + v, R, B}, {L + h, T + v, L + h + Part(h, 0.4f), T + v + Part(v, 0.4f)});
        break;
    case 6:
        m.Add({L, T, L + h, T + v}, {L, T, L + Part(h, 0.6f), T + Part(v, 0.6f)});
        m.Add({L, T + v, L + h, B}, {L, T + v, L + Part(h, 0.6f), T + v + Part(v, 0.4f)});
        m.Add({L + h, T, R, B}, {L + h, T, L + h + Part(h, 0.4f), T + Part(v, 0.6f)});
        break;
    case 7:
        m.Add({L, T, R, T + v}, {L, T, R, T + Part(v, 0.6f)});
        m.Add({L, T + v + 1, L + h, B}, {L, T + v + 1, L + Part(h, 0.6f), T + v + 1 + Part(v, 0.4f)});
        m.Add({L + h + 1, T + v + 1, R, B},
              {L + h + 1, T + v + 1, L + h + 1 + Part(h, 0.4f), T + v + 1 + Part(v, 0.4f)});
        break;
    case 8:
        m.Add({L, T, L + h, T + v}, {L, T, L + Part(h, 0.6f), T + Part(v, 0.6f)});
        m.Add({L + h + 1, T, R, T + v}, {L + h + 1, T, L + h + 1 + Part(h, 0.4f), T + Part(v, 0.6f)});
        m.Add({L, T + v + 1, R, B}, {L, T + v + 1, R, T + v + 1 + Part(v, 0.4f)});
        break;
    case 11: {
        const LONG t = H / 3;
        m.Add({L, T, L + h, B}, {L, T, L + Part(h, 0.6f), T + t});
        m.Add({L + h, T, R, T + t}, {L + h, T, L + h + Part(h, 0.4f), T + Part(t, 0.6f)});
        m.Add({L + h, T + t, R, T + 2 * t}, {L + h, T + t, L + h + Part(h, 0.4f), T + t + Part(t, 0.6f)});
        m.Add({L + h, T + 2 * t, R, B}, {L + h, T + 2 * t, L + h + Part(h, 0.4f), T + 2 * t + Part(t, 0.4f)});
        break;
    }
    case 12: {
        const LONG t = H / 3;
        m.Add({L, T, L + h, T + t}, {L, T, L + Part(h, 0.6f), T + Part(t, 0.6f)});
        m.Add({L, T + t, L + h, T + 2 * t}, {L, T + t, L + Part(h, 0.6f), T + t + Part(t, 0.6f)});
        m.Add({L, T + 2 * t, L + h, B}, {L, T + 2 * t, L + Part(h, 0.6f), T + 2 * t + Part(t, 0.4f)});
        m.Add({L + h, T, R, B}, {L + h, T, L + h + Part(h, 0.4f), T + Part(t, 0.6f)});
        break;
    }
    default:
        return {};
    }
    if (windows7) {
        for (PartitionCell& cell : m.cells) {
            cell.zone = {cell.zone.left + 2, cell.zone.top + 2, cell.zone.right - 2, cell.zone.bottom - 2};
        }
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
        m.Add(r, {r.left, r.top, Middle(r.left, r.right), Middle(r.top, r.bottom)});
    }
    return std::move(m.cells);
}

PartitionCell WholeAreaCell(std::uint32_t display, const RECT& area, bool windows7)
{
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
    } else if ((type >= 1 && type <= 8) || type == 11 || type == 12) {
        applied.cells = BuiltInCells(type, display, area.stored, area.windows7);
    } else if (LayoutTypes::IsTemplateLayout(type)) {
        if (!area.monitor) {
            return std::nullopt;
        }
        DPRects rects;
        if (!source.GetTemplateRects(display, rects, LayoutTypes::TemplateIndexOf(type)) || rects.empty()) {
            rects = {{0, 0, 1, 1}};
        }
        applied.cells = CellsFromFractions(display, *area.monitor, rects);
        std::vector<RECT> pixels;
        for (const PartitionCell& cell : applied.cells) {
            pixels.push_back(cell.rect);
        }
        applied.templateCells = std::move(pixels);
    } else if (type == LayoutTypes::DefaultGrid) {
        DPRects rects;
        source.GetDefaultGrid(display, rects);
        applied.cells = CellsFromFractions(display, fractionArea, rects);
    } else if (type >= 15 && type <= 28) {
        DPRects rects{{static_cast<float>(type), 0, 0, 0}};
        source.GetDefaultGrid(display, rects);
        applied.cells = CellsFromFractions(display, fractionArea, rects);
    } else {
        return std::nullopt;
    }
    applied.cells.push_back(WholeAreaCell(display, area.stored, area.windows7));
    return applied;
}

} // namespace Lumira
