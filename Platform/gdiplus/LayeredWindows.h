// Layered windows: UpdateLayeredWindow places a window and gives it the
// pixels of a memory DC; SetLayeredWindowAttributes instead keeps the window's
// own (painted) pixels and gives them a constant alpha or a colour key. A
// window has one or the other: the later call replaces what the earlier gave.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstdint>
#include <optional>
#include <vector>

inline constexpr BYTE AC_SRC_OVER = 0x00;
inline constexpr BYTE AC_SRC_ALPHA = 0x01;
inline constexpr DWORD ULW_COLORKEY = 0x00000001;
inline constexpr DWORD ULW_ALPHA = 0x00000002;
inline constexpr DWORD ULW_OPAQUE = 0x00000004;

inline constexpr DWORD LWA_COLORKEY = 0x00000001;
inline constexpr DWORD LWA_ALPHA = 0x00000002;

struct BLENDFUNCTION {
    BYTE BlendOp = AC_SRC_OVER;
    BYTE BlendFlags = 0;
    BYTE SourceConstantAlpha = 255;
    BYTE AlphaFormat = 0;
};

namespace Platform {

// FALSE with ERROR_INVALID_WINDOW_HANDLE for a window that is gone, and with
// ERROR_INVALID_PARAMETER for a window without WS_EX_LAYERED, a source DC
// without a bitmap or a rectangle that leaves the source's bitmap.
[[nodiscard]] BOOL UpdateLayeredWindow(HWND window, HDC destination, const POINT* position, const SIZE* size,
                                       HDC source, const POINT* sourcePosition, COLORREF colorKey,
                                       const BLENDFUNCTION* blend, DWORD flags);

// FALSE with ERROR_INVALID_WINDOW_HANDLE for a window that is gone, and with
// ERROR_INVALID_PARAMETER for one without WS_EX_LAYERED or flags beyond
// LWA_COLORKEY | LWA_ALPHA.
[[nodiscard]] BOOL SetLayeredWindowAttributes(HWND window, COLORREF colorKey, BYTE alpha, DWORD flags);
// What SetLayeredWindowAttributes gave (any pointer may be null); FALSE with
// ERROR_INVALID_PARAMETER when it was not called, or UpdateLayeredWindow was since.
[[nodiscard]] BOOL GetLayeredWindowAttributes(HWND window, COLORREF* colorKey, BYTE* alpha, DWORD* flags);

struct LayeredWindowImage {
    POINT position;
    SIZE size;
    std::vector<std::uint32_t> argb; // premultiplied, row by row
    // The blend function's constant alpha (255 without one) and the flags.
    BYTE constantAlpha = 255;
    DWORD flags = 0;
};
// What UpdateLayeredWindow gave; nullopt when it was not called, or
// SetLayeredWindowAttributes was since.
std::optional<LayeredWindowImage> LayeredWindowImageForTest(HWND window);

} // namespace Platform
