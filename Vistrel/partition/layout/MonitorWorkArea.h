// A screen's monitor as the partition windows see it now: its work area from
// the display's current mode, and pixel rectangles of it as fractions.
#pragma once

#include "Vistrel/core/containers/DPRect.h"

#include "Platform/desktop/Monitors.h"

#include <cstdint>
#include <vector>

namespace Lumira {

class IDisplay;

// The monitor at the display's current mode position; false when the record,
// the mode or the monitor cannot be read. The caller sets `info.cbSize`.
[[nodiscard]] bool GetDisplayMonitorInfo(IDisplay* displays, std::uint32_t screen, Platform::MONITORINFOEXA& info);

// False when the monitor cannot be read; otherwise `out` holds each rectangle
// as fractions of the monitor's work area.
[[nodiscard]] bool RectsToFractions(IDisplay* displays, std::uint32_t screen, const std::vector<RECT>& rects, DPRects& out);

} // namespace Lumira
