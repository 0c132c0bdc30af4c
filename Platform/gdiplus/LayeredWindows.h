// Layered windows: UpdateLayeredWindow places a window and gives it the
// pixels of a memory DC; what each window was given is kept for tests.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstdint>
#include <optional>
#include <vector>

using COLORREF = DWORD;

inline constexpr BYTE AC_SRC_OVER = 0x00;
inline constexpr BYTE AC_SRC_ALPHA = 0x01;
inline constexpr DWORD ULW_COLORKEY = 0x00000001;
inline constexpr DWORD ULW_ALPHA = 0x00000002;
inline constexpr DWORD ULW_OPAQUE = 0x00000004;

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

struct LayeredWindowImage {
    POINT position;
    SIZE size;
    std::vector<std::uint32_t> argb; // premultiplied, row by row
};
std::optional<LayeredWindowImage> LayeredWindowImageForTest(HWND window);

} // namespace Platform
