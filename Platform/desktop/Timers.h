// Window timers. A timer belongs to its window; WM_TIMER (wParam the id) is made
// on the window's thread when the clock has passed the due time and nothing else
// waits in the queue. Missed periods give one message; the next period starts
// when the message is taken.
#pragma once

#include "Platform/core/WinTypes.h"

inline constexpr UINT USER_TIMER_MINIMUM = 0x0000000A;
inline constexpr UINT USER_TIMER_MAXIMUM = 0x7FFFFFFF;

namespace Platform {

// Sets or resets timer `id` of `hwnd` (any thread of the process may); the
// interval is held to [USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM]. Returns the id
// (1 for id 0), or 0 with ERROR_INVALID_WINDOW_HANDLE for a null window or one
// that is gone.
[[nodiscard]] UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT intervalMs);
// FALSE with ERROR_INVALID_WINDOW_HANDLE or, for an unknown id, ERROR_INVALID_PARAMETER.
BOOL KillTimer(HWND hwnd, UINT_PTR id);

} // namespace Platform
