// The clean-up a saved custom grid goes through before it is stored: edges
// within a few pixels of the work area's border are put on it, and strips
// too thin to hold a window are absorbed by a neighbour.
#pragma once

#include "Platform/core/WinTypes.h"

#include <vector>

namespace Lumira {

// An edge this close to the work area's border is put on it.
inline constexpr LONG WorkAreaSnapPixels = 5;
// A cell narrower or lower than this is a strip.
inline constexpr LONG ThinCellPixels = 100;

// Snaps the cells' edges to the work area, then AbsorbThinCells.
void SnapCellsToWorkArea(const RECT& work, std::vector<RECT>& cells);

// Drops every strip; the cells just beyond its inner side (above, else below
// a horizontal strip; left of, else right of any other) take its outer edge.
// The remaining cells keep their order.
void AbsorbThinCells(const RECT& work, std::vector<RECT>& cells);

} // namespace Lumira
