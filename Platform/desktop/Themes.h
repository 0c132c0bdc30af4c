// Visual-style data of windows: OpenThemeData for the class list "WINDOW"
// and whether a part's background is partially transparent, which for the
// window frame (WP_FRAME) is the virtual desktop's "frameTransparent" knob.
#pragma once

#include "Platform/core/WinTypes.h"

#include <string_view>

using HTHEME = struct HTHEME__*;

inline constexpr int WP_FRAME = 38;

namespace Platform {

// Null for a window that is gone or a class list without "WINDOW" (names
// compared ignoring case, ';'-separated).
[[nodiscard]] HTHEME OpenThemeData(HWND hwnd, std::string_view classList);
HRESULT CloseThemeData(HTHEME theme);
// FALSE for other parts and for a theme OpenThemeData did not give.
BOOL IsThemeBackgroundPartiallyTransparent(HTHEME theme, int part, int state);

} // namespace Platform
