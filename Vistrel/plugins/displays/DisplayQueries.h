// The display and screen numbering of the displays plug-in, worked out on its
// records in id order: resolving a display argument, the screen of a display
// and the list of screens.
#pragma once

#include "Vistrel/core/containers/DisplayInfo.h"

#include <cstdint>
#include <vector>

namespace Lumira::DisplayQueries {

// 0 gives `current`; an id with any of bits 16-31 set comes back unchanged; n
// the n-th active record, or `current` when there are fewer.
std::uint32_t ResolveDisplay(const std::vector<DisplayInfo>& active, std::uint32_t current, std::uint32_t display);

// The first active display that is the display or, in a clone group, lists it;
// the display itself when none does.
std::uint32_t GetScreenOf(const std::vector<DisplayInfo>& active, std::uint32_t display);

// Each screen once, with its own record, in the order its first member is met.
std::vector<DisplayInfo> GetScreens(const std::vector<DisplayInfo>& active);

// The screen at that 1-based position (0 and 1 give the first); 0 past the end.
std::uint32_t GetScreenByNumber(const std::vector<DisplayInfo>& screens, std::uint32_t number);

} // namespace Lumira::DisplayQueries
