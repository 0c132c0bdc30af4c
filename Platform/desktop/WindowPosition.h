// SetWindowPos and SetWindowPlacement: a window's place, size, top-most
// state, visibility and minimised state; each call goes to the desktop's
// operation log (SetWindowPos with the insert-after window as its wParam).
#pragma once

#include "Platform/core/WinTypes.h"

#include <optional>

inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;
inline constexpr UINT SWP_DEFERERASE = 0x2000;

inline constexpr UINT WPF_RESTORETOMAXIMIZED = 0x0002;

struct WINDOWPLACEMENT {
    UINT length = 44;
    UINT flags = 0;
    UINT showCmd = 0;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};

inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-2));

namespace Platform {

// FALSE with ERROR_INVALID_WINDOW_HANDLE for a window that is gone.
// HWND_TOPMOST and HWND_NOTOPMOST set or clear WS_EX_TOPMOST unless SWP_NOZORDER.
[[nodiscard]] BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags);
// The window rectangle for a client rectangle. Windows here draw no frame, so
// the two are the same whatever the styles; FALSE for a null rectangle.
[[nodiscard]] BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);

// The normal rectangle (workspace coordinates, which start at the work area
// of its monitor; screen coordinates for a WS_EX_TOOLWINDOW window) becomes
// the window's, then the show command applies. Another application's window
// takes no size beyond its track sizes, here and in SetWindowPos.
[[nodiscard]] BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement);
// The normal rectangle in the same coordinates, the show state and the flags.
[[nodiscard]] BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement);
// Whether the window is minimised (WS_MINIMIZE).
BOOL IsIconic(HWND hwnd);
// Whether the window is maximised (WS_MAXIMIZE).
BOOL IsZoomed(HWND hwnd);
// Restores a minimised window.
[[nodiscard]] BOOL OpenIcon(HWND hwnd);

} // namespace Platform
