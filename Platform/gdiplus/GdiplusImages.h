// GDI+ images on Cairo: bitmaps from PNG files, from icons or of a given size,
// turned into GDI bitmaps, and graphics on a DC that draw them scaled into the
// DC's pixels. Drawing shapes: GdiplusDrawing.h.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/gdiplus/GdiplusStartup.h"

#include <cstdint>

namespace Platform::Gdiplus {

inline constexpr Status OutOfMemory = 3;
inline constexpr Status NotImplemented = 6;
inline constexpr Status Win32Error = 7;
inline constexpr Status FileNotFound = 10;
inline constexpr Status UnknownImageFormat = 13;

// 0xAARRGGBB, not premultiplied.
using ARGB = std::uint32_t;

class GpImage;
using GpBitmap = GpImage;
class GpGraphics;

// A Windows path of a PNG or BMP file (BmpFile.h); FileNotFound when nothing
// is there (or the path is refused), UnknownImageFormat for a file that is
// neither or is damaged.
[[nodiscard]] Status GdipCreateBitmapFromFile(const char16_t* file, GpBitmap** bitmap);
// A transparent bitmap of that size.
[[nodiscard]] Status GdipCreateBitmapFromScan0(INT width, INT height, GpBitmap** bitmap);
[[nodiscard]] Status GdipGetImageWidth(GpImage* image, UINT* width);
[[nodiscard]] Status GdipGetImageHeight(GpImage* image, UINT* height);
// Premultiplied ARGB of one pixel, for tests.
[[nodiscard]] Status GdipBitmapGetPixel(GpBitmap* bitmap, INT x, INT y, std::uint32_t* argb);
Status GdipDisposeImage(GpImage* image);

// A bitmap of the icon's size holding its pixels; the icon stays the caller's.
// InvalidParameter for an unknown icon.
[[nodiscard]] Status GdipCreateBitmapFromHICON(HICON icon, GpBitmap** bitmap);
// A GDI bitmap (GdiSurfaces.h) of the bitmap composited over `background`;
// the caller deletes it with DeleteObject.
[[nodiscard]] Status GdipCreateHBITMAPFromBitmap(GpBitmap* bitmap, HBITMAP* result, ARGB background);

// On the bitmap selected into a memory DC; Win32Error without one.
[[nodiscard]] Status GdipCreateFromHDC(HDC dc, GpGraphics** graphics);
// Source over, scaled to the rectangle.
[[nodiscard]] Status GdipDrawImageRectI(GpGraphics* graphics, GpImage* image, INT x, INT y, INT width, INT height);
Status GdipDeleteGraphics(GpGraphics* graphics);

} // namespace Platform::Gdiplus
