// Which gestures a window wants, as a window sets it while it handles
// WM_GESTURENOTIFY. Kept per window of this process until the window goes.
#pragma once

#include "Platform/core/WinTypes.h"

#include <vector>

inline constexpr DWORD GC_ALLGESTURES = 0x00000001;

struct GESTURECONFIG {
    DWORD dwID = 0; // 0: every gesture
    DWORD dwWant = 0;
    DWORD dwBlock = 0;
};

namespace Platform {

// Replaces the window's configuration with `count` entries. FALSE with
// ERROR_INVALID_WINDOW_HANDLE for a window that is gone or another
// application's, ERROR_INVALID_PARAMETER for no entries, a null array or a
// `size` other than sizeof(GESTURECONFIG).
[[nodiscard]] BOOL SetGestureConfig(HWND hwnd, DWORD reserved, UINT count, const GESTURECONFIG* config, UINT size);
// The entries last set; false when the window set none.
bool GetGestureConfig(HWND hwnd, std::vector<GESTURECONFIG>& config);

} // namespace Platform
