/*
 * Cleans a grid in two passes over plain pixel rectangles. Edges are snapped first, because that
 * can change a cell's size and so decide whether it counts as a strip. Each strip then looks for
 * neighbours with a line-shaped probe just outside one of its long sides, and the cells that hold
 * the whole probe grow over the strip.
 */
#include "Vistrel/partition/data/CustomGridCleanUp.h"

#include <cstdint>

namespace Lumira {

namespace {

// How far outside a strip, and in from its ends, a neighbour is looked for.
constexpr std::int64_t ProbeOffset = 3;

// Cells may come from stored fractions at the ends of the 32-bit range, so
// every sum is taken in 64 bits.
using Wide = std::int64_t;

struct Probe {
    Wide left, top, right, bottom;
};

// Borders count as inside. The probe stops 3 pixels short of the strip's ends, so a neighbour may
// be that much shorter and still match.
bool Contains(const RECT& cell, const Probe& p)
{
    auto inX = [&cell](Wide x) { return cell.left <= x && x <= cell.right; };
    auto inY = [&cell](Wide y) { return cell.top <= y && y <= cell.bottom; };
    return inX(p.left) && inX(p.right) && inY(p.top) && inY(p.bottom);
}

bool Near(LONG edge, LONG border) { return (Wide{edge} - border) <= WorkAreaSnapPixels && (Wide{border} - edge) <= WorkAreaSnapPixels; }

bool IsThin(const RECT& cell)
{
    return Wide{cell.right} - cell.left < ThinCellPixels || Wide{cell.bottom} - cell.top < ThinCellPixels;
}

void Absorb(const RECT& work, const RECT& q, std::vector<RECT>& normal)
{
    const Wide left = q.left, top = q.top, right = q.right, bottom = q.bottom;
    auto give = [&normal](const Probe& probe, auto take) {
        for (RECT& cell : normal) {
            if (Contains(cell, probe)) {
                take(cell);
            }
        }
    };
    // A cell both narrow and low, say 80 by 50, takes the side-to-side branches. With the work
    // area's top at 0, a strip from 500 to 560 probes at 497 and the cell above gets bottom 560; a
    // strip from 0 to 60 probes at 63 and the cell below gets top 0.
    if (right - left >= ThinCellPixels) {
        if (work.top < top - WorkAreaSnapPixels) {
            give({left + ProbeOffset, top - ProbeOffset, right - ProbeOffset, top - ProbeOffset},
                 [&q](RECT& cell) { cell.bottom = q.bottom; });
        } else {
            give({left + ProbeOffset, bottom + ProbeOffset, right - ProbeOffset, bottom + ProbeOffset},
                 [&q](RECT& cell) { cell.top = q.top; });
        }
    } else if (work.left < left - WorkAreaSnapPixels) {
        give({left - ProbeOffset, top + ProbeOffset, left - ProbeOffset, bottom - ProbeOffset},
             [&q](RECT& cell) { cell.right = q.right; });
    } else {
        give({right + ProbeOffset, top + ProbeOffset, right + ProbeOffset, bottom - ProbeOffset},
             [&q](RECT& cell) { cell.left = q.left; });
    }
}

} // namespace

void SnapCellsToWorkArea(const RECT& work, std::vector<RECT>& cells)
{
    for (RECT& cell : cells) {
        if (Near(cell.left, work.left)) {
            cell.left = work.left;
        }
        if (Near(cell.right, work.right)) {
            cell.right = work.right;
        }
        if (Near(cell.top, work.top)) {
            cell.top = work.top;
        }
        if (Near(cell.bottom, work.bottom)) {
            cell.bottom = work.bottom;
        }
    }
    AbsorbThinCells(work, cells);
}

void AbsorbThinCells(const RECT& work, std::vector<RECT>& cells)
{
    std::vector<RECT> thin;
    std::vector<RECT> normal;
    for (const RECT& cell : cells) {
        (IsThin(cell) ? thin : normal).push_back(cell);
    }
    // Later strips see cells already grown: after 500 to 560 is absorbed from above, a strip from
    // 560 to 620 probes at 557 and finds the same cell.
    for (const RECT& q : thin) {
        Absorb(work, q, normal);
    }
    cells = std::move(normal);
}

} // namespace Lumira
