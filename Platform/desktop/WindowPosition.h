// SetWindowPos: a window's place, size, top-most state and visibility, and
// the last call per window for tests.
#pragma once

#include "Platform/core/WinTypes.h"

#include <optional>

inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;

inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-2));

namespace Platform {

// FALSE with ERROR_INVALID_WINDOW_HANDLE for a window that is gone.
// HWND_TOPMOST and HWND_NOTOPMOST set or clear WS_EX_TOPMOST unless SWP_NOZORDER.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags);

} // namespace Platform
