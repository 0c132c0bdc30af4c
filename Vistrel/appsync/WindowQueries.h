// What the presets read of a window: whether it is an application's window,
// its title without the document part, and the core window of a modern
// application ("Windows.UI.Core.CoreWindow") around or inside it.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace Lumira {

inline constexpr std::string_view CoreWindowClass = "Windows.UI.Core.CoreWindow";
// The longest window text read.
inline constexpr std::size_t MaxWindowTitleUnits = 1023;
// The title buffers a hosted program's and a modern application's names are read into.
inline constexpr std::size_t HostTitleUnits = 500;
inline constexpr std::size_t ModernTitleUnits = 300;

// The id of the process that owns the window; 0 for none.
DWORD ProcessOfWindow(HWND window);

// Visible and not the desktop; minimised, or with a rectangle of some size.
bool IsAppWindow(HWND window);
// The title's part after its last "-", trimmed ("Report - Editor": "Editor"),
// or the whole title without one; at most `units` - 1 units, never cutting a
// pair. False, `out` untouched, for an empty title.
bool GetCleanWindowTitle(HWND window, std::u16string& out, std::size_t units);
// The window itself or its nearest parent of the core class, else its first
// descendant of that class; the window is replaced by it. False when none is.
bool FindCoreWindow(HWND& window);
// The first descendant (depth first, topmost child first) of the core class.
HWND FindCoreDescendant(HWND window);

} // namespace Lumira
