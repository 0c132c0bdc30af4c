// Window classes: a name (case-insensitive, one per process) bound to a window
// procedure and the class's drawing defaults.
#pragma once

#include "Platform/core/WinTypes.h"

#include <string>

using ATOM = WORD;
using HCURSOR = HICON;

// The procedure that receives a window's messages.
using WNDPROC = LRESULT (*)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
inline constexpr UINT CS_DBLCLKS = 0x0008;

// System colour indexes; a class background may be given as (index + 1).
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_3DLIGHT = 22;

// Indexes of GetClassLongPtr.
inline constexpr int GCLP_HBRBACKGROUND = -10;
inline constexpr int GCLP_HICON = -14;
inline constexpr int GCLP_HICONSM = -34;

struct WNDCLASSEX {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = nullptr;
    HICON hIcon = nullptr;
    HCURSOR hCursor = nullptr;
    HBRUSH hbrBackground = nullptr;
    std::string lpszMenuName;
    std::string lpszClassName;
    HICON hIconSm = nullptr;
};

namespace Platform {

// 0 with ERROR_CLASS_ALREADY_EXISTS for a name already registered (any case),
// ERROR_INVALID_PARAMETER without a name or a procedure.
[[nodiscard]] ATOM RegisterClassEx(const WNDCLASSEX& windowClass);

// The class's background brush or icons of one of this process's windows; 0
// with ERROR_INVALID_WINDOW_HANDLE for a window that is gone or another
// application's, ERROR_INVALID_INDEX for another index.
ULONG_PTR GetClassLongPtr(HWND hwnd, int index);

} // namespace Platform
