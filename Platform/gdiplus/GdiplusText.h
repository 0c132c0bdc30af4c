// GDI+ text: font families by name, fonts of a size, string formats that
// align a line in its layout rectangle, and DrawString with a brush. The one
// typeface here (detail/FontFace.h) stands for "DejaVu Sans", for "Arial"
// (which this desktop lacks, so it falls back) and for the generic sans-serif
// family; other names are not found. Text is one line, not wrapped.
#pragma once

#include "Platform/gdiplus/GdiplusDrawing.h"

namespace Platform::Gdiplus {

inline constexpr Status FontFamilyNotFound = 14;
inline constexpr Status FontStyleNotFound = 15;

inline constexpr INT FontStyleRegular = 0;
inline constexpr INT FontStyleBold = 1;
inline constexpr INT FontStyleItalic = 2;

inline constexpr GpUnit UnitPoint = static_cast<GpUnit>(3);

enum StringAlignment { StringAlignmentNear = 0, StringAlignmentCenter = 1, StringAlignmentFar = 2 };

struct RectF {
    REAL X = 0;
    REAL Y = 0;
    REAL Width = 0;
    REAL Height = 0;
};

class GpFontFamily;
class GpFont;
class GpStringFormat;
class GpFontCollection;

// `collection` must be null (the installed fonts).
[[nodiscard]] Status GdipCreateFontFamilyFromName(const char16_t* name, GpFontCollection* collection,
                                                  GpFontFamily** family);
[[nodiscard]] Status GdipGetGenericFontFamilySansSerif(GpFontFamily** family);
Status GdipDeleteFontFamily(GpFontFamily* family);

// `emSize` in points (96 per inch), pixels or world units (pixels here);
// regular style only, FontStyleNotFound for others.
[[nodiscard]] Status GdipCreateFont(const GpFontFamily* family, REAL emSize, INT style, GpUnit unit, GpFont** font);
Status GdipDeleteFont(GpFont* font);

[[nodiscard]] Status GdipCreateStringFormat(INT formatAttributes, WORD language, GpStringFormat** format);
[[nodiscard]] Status GdipSetStringFormatAlign(GpStringFormat* format, StringAlignment align);
[[nodiscard]] Status GdipSetStringFormatLineAlign(GpStringFormat* format, StringAlignment align);
Status GdipDeleteStringFormat(GpStringFormat* format);

// `length` UTF-16 units of `text` (-1: up to its terminating zero), placed in
// `layout` by `format` (null: top-left); a layout of no width or height only
// gives the starting point. Filled with the brush, source over.
[[nodiscard]] Status GdipDrawString(GpGraphics* graphics, const char16_t* text, INT length, const GpFont* font,
                                    const RectF* layout, const GpStringFormat* format, const GpBrush* brush);

} // namespace Platform::Gdiplus
