// Mouse capture: the one window that takes the mouse's messages while a
// button is held, wherever the cursor goes. The test fixture's reset clears it.
#pragma once

#include "Platform/core/WinTypes.h"

namespace Platform {

// Returns the window that had the capture before (null when none had it).
HWND SetCapture(HWND hwnd);
// TRUE also when no window had the capture.
BOOL ReleaseCapture();
HWND GetCapture();

} // namespace Platform
