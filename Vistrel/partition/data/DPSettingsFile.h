// The per-monitor grid file: root "DPSetings", one element per slot ("custom",
// "custom1" .. "custom3"), and in each an empty "grid" element per cell with
// "left", "top", "right" and "bottom" as fractions of the display.
#pragma once

#include "Vistrel/core/containers/DPRect.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace Lumira {

inline constexpr std::size_t DPSettingsSlots = 4;

// "custom" for slot 0, "custom<n>" after it.
std::string DPSettingsSlotName(std::int32_t slot);

// The slot's valid cells, values clamped to 0-1; a cell without width or
// height is dropped with a debug line. False, `out` untouched, for text that
// does not parse; otherwise `out` is replaced and the result is whether it
// holds a cell.
[[nodiscard]] bool ParseDPSettingsSlot(std::string_view text, std::int32_t slot, DPRects& out);

// The whole file, every slot present (an empty one as an empty element).
std::string FormatDPSettingsFile(const std::array<DPRects, DPSettingsSlots>& slots);

} // namespace Lumira
