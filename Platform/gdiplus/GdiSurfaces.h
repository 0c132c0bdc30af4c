// GDI device contexts and bitmaps: the screen's DC (its size is the primary
// source's), DCs on a window's surface (WindowPainting.h), memory DCs, bitmaps
// made for them and selected into them. A DC also holds the pen and brush it
// draws with (GdiObjects.h); it starts with BLACK_PEN and WHITE_BRUSH. Pixels
// are premultiplied ARGB, one 32-bit word each.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
// Logical pixels per inch: the primary monitor's DPI.
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;

namespace Platform {

// The pixels of a bitmap; drawing stand-ins share it.
struct GdiPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb; // row by row
};

// Null `window`: the screen; one of this process's windows: a DC on its
// surface; another application's window: a DC that answers GetDeviceCaps as
// the screen's and draws nowhere; null (ERROR_INVALID_WINDOW_HANDLE) for a
// window that is gone.
[[nodiscard]] HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
// DeleteDC (Platform/display/GammaRamps.h) deletes it, as it does display DCs.
[[nodiscard]] HDC CreateCompatibleDC(HDC dc);
// The memory-DC half of DeleteDC: FALSE for a DC that is no memory DC.
BOOL DeleteMemoryDC(HDC dc);
// Transparent black; null for a size of 0 or less or one too large.
[[nodiscard]] HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// A bitmap (memory DCs only), pen or brush; the object of that kind selected
// before. Null for an unknown DC or object.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// FALSE for an unknown object or one still selected; a stock object stays (TRUE).
BOOL DeleteObject(HGDIOBJ object);
int GetDeviceCaps(HDC dc, int index);

// The pixels a DC draws on: the bitmap selected into a memory DC, the surface
// of a window's DC; null for none (and for the screen's DC).
std::shared_ptr<GdiPixels> SelectedPixels(HDC dc);
// The pixels of a bitmap; null for an unknown one.
std::shared_ptr<GdiPixels> BitmapPixels(HBITMAP bitmap);
// A bitmap holding `pixels` (menus and DCs take it as any other); null when
// the size is 0 or less or too large.
[[nodiscard]] HBITMAP CreateBitmapFromPixels(GdiPixels pixels);
// DCs, bitmaps, pens and brushes not yet released, for tests that look for leaks.
std::size_t LiveGdiObjectsForTest();

} // namespace Platform
