// GDI device contexts and bitmaps, enough to draw off screen: the screen's DC
// (its size is the primary source's), memory DCs, bitmaps made for them and
// selected into them. Pixels are premultiplied ARGB, one 32-bit word each.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;

namespace Platform {

// The pixels of a bitmap; drawing stand-ins share it.
struct GdiPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb; // row by row
};

// Null `window`: the screen. Windows have no DC here.
[[nodiscard]] HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
// DeleteDC (Platform/display/GammaRamps.h) deletes it, as it does display DCs.
[[nodiscard]] HDC CreateCompatibleDC(HDC dc);
// The memory-DC half of DeleteDC: FALSE for a DC that is no memory DC.
BOOL DeleteMemoryDC(HDC dc);
// Transparent black; null for a size of 0 or less or one too large.
[[nodiscard]] HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// The object selected before; null for an unknown DC or bitmap.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// FALSE for an unknown object or one still selected.
BOOL DeleteObject(HGDIOBJ object);
int GetDeviceCaps(HDC dc, int index);

// The bitmap selected into a memory DC; null for none.
std::shared_ptr<GdiPixels> SelectedPixels(HDC dc);
// DCs and bitmaps not yet released, for tests that look for leaks.
std::size_t LiveGdiObjectsForTest();

} // namespace Platform
