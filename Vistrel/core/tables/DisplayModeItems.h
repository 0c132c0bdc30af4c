// The display modes as the tray menu offers them: each item's menu command,
// its string and its value of the display-mode control code (0xDC). The tray
// menu's "Display Mode" submenu is built from these lists, and the monitor page
// names each mode by them, so a mode reads the same in both.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Lumira {

struct DisplayProbe;

struct DisplayModeItem {
    UINT command;
    UINT text;
    std::uint16_t mode;
};

namespace DisplayModeItems {
// The product line's platforms.
inline constexpr DisplayModeItem Default{1027, 140, 0};
inline constexpr DisplayModeItem PhotosAndVideos{1026, 170, 12}; // a display of neither monitor type 7 nor 10
inline constexpr DisplayModeItem WideGamut[] = {{1035, 161, 10}, {1036, 162, 11}, {1037, 163, 12}};
inline constexpr DisplayModeItem AllInOneLowBlueLight{1038, 148, 77};
inline constexpr DisplayModeItem Native{1039, 165, 13};
// Other computers with the all-in-one panel; Low Blue Light stands in the main menu too.
inline constexpr DisplayModeItem LowBlueLight{1028, 148, 7};
inline constexpr DisplayModeItem Technicolor{1025, 118, 10};
inline constexpr DisplayModeItem Standard{1033, 121, 0};
inline constexpr DisplayModeItem Reading{1030, 123, 8};
inline constexpr DisplayModeItem Night{1029, 144, 9};
inline constexpr DisplayModeItem Plain[] = {Reading, LowBlueLight, Night};
inline constexpr DisplayModeItem Special[] = {{1041, 166, 15}, {1042, 142, 3}, {1043, 143, 5}, Reading,
                                              LowBlueLight,    Night,          {1044, 167, 6}};
} // namespace DisplayModeItems

// The submenu's items for display `index`, in menu order: on the product line's
// platforms as its monitor type and the colour modes allow; on other computers as
// the all-in-one panel's monitor and adapter allow, none without that panel.
std::vector<DisplayModeItem> OfferedDisplayModes(const DisplayProbe& probe, std::uint32_t index);

// The text of `mode` among those items; empty when none offers it.
std::string DisplayModeName(const DisplayProbe& probe, std::uint32_t index, std::uint16_t mode);

} // namespace Lumira
