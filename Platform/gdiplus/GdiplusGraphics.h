// GDI+ graphics on a window and what they draw images with: a bitmap made to
// go with graphics, images drawn at their own size, and a part of an image
// drawn into a rectangle (stretched when the sizes differ).
#pragma once

#include "Platform/gdiplus/GdiplusDrawing.h"

namespace Platform::Gdiplus {

class GpImageAttributes;
using DrawImageAbort = BOOL (*)(void* data);

// On the window's surface (WindowPainting.h), as a DC of the window draws;
// Win32Error for a window that is gone or another application's.
[[nodiscard]] Status GdipCreateFromHWND(HWND window, GpGraphics** graphics);
// A transparent ARGB bitmap of that size.
[[nodiscard]] Status GdipCreateBitmapFromGraphics(INT width, INT height, GpGraphics* graphics, GpBitmap** bitmap);

// At (x, y), one image pixel to one pixel, source over.
[[nodiscard]] Status GdipDrawImageI(GpGraphics* graphics, GpImage* image, INT x, INT y);
// The source rectangle (in image pixels: UnitPixel only, else
// InvalidParameter) into the destination rectangle. Attributes and the abort
// callback are not used here and may be null.
[[nodiscard]] Status GdipDrawImageRectRectI(GpGraphics* graphics, GpImage* image, INT dstx, INT dsty, INT dstwidth,
                                            INT dstheight, INT srcx, INT srcy, INT srcwidth, INT srcheight,
                                            GpUnit srcUnit, const GpImageAttributes* attributes,
                                            DrawImageAbort callback, void* callbackData);

} // namespace Platform::Gdiplus
