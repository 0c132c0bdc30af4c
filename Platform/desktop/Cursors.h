// Cursor shapes: the system's shared cursors by number, and the cursor shown
// now (null until someone sets one). The test fixture's reset clears it.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/desktop/WindowClass.h"

inline constexpr int IDC_ARROW = 32512;
inline constexpr int IDC_CROSS = 32515;
inline constexpr int IDC_SIZEWE = 32644;
inline constexpr int IDC_SIZENS = 32645;

namespace Platform {

// A system cursor (null `instance`); the same handle for each call, null for
// a number that names none or another module's resource.
HCURSOR LoadCursor(HINSTANCE instance, int cursorId);
// Returns the cursor shown before.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

} // namespace Platform
