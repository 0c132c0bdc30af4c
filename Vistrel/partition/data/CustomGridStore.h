// The writing side of a screen's "CustomGrids" value (layout in
// CustomGridsValue.h): the count (cells + 1), the reference rectangle, then
// the cells, all little-endian.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstdint>
#include <vector>

namespace Lumira {

class IDisplay;
class IStorage;

// 20 + 16 x cells bytes, the cells in the order given.
std::vector<BYTE> MakeCustomGridsValue(const RECT& reference, const std::vector<RECT>& cells);

// Writes the screen's value; nothing for screen 0 or a screen the displays
// plug-in does not list. False when nothing was written.
[[nodiscard]] bool StoreCustomGrids(IStorage* storage, IDisplay* displays, std::uint32_t screen, const RECT& reference,
                                    const std::vector<RECT>& cells);

} // namespace Lumira
