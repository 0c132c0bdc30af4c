// GDI text: fonts made or taken from stock, selected into DCs, text drawn
// with TextOutW in the DC's text colour (over its background colour unless the
// background mode is TRANSPARENT) and measured with GetTextExtentPointW. Every
// font is drawn in the one typeface of this desktop (detail/FontFace.h),
// whatever its face name; its height follows GDI's rule (negative: the em
// height, positive: the line height, 0: the default). A DC starts with
// SYSTEM_FONT, black text, a white background and OPAQUE.
#pragma once

#include "Platform/core/WinTypes.h"

#include <optional>
#include <string>

inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEFAULT_GUI_FONT = 17;

inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_BOLD = 700;

inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

namespace Platform {

struct GdiFont {
    int height = 16; // as CreateFontW takes it
    int weight = FW_NORMAL;
    bool italic = false;
    std::string faceName;
};

// The stock fonts' descriptions (SYSTEM_FONT, DEFAULT_GUI_FONT).
GdiFont StockFont(int index);

// Width, orientation, charset, precision, quality and pitch change nothing
// here. The caller deletes the font with DeleteObject.
[[nodiscard]] HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                                DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                                DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, const char16_t* faceName);
std::optional<GdiFont> FontOf(HGDIOBJ object);

// The previous mode; 0 for an unknown DC or a mode other than TRANSPARENT and OPAQUE.
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
// The previous colour; CLR_INVALID for an unknown DC.
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF SetBkColor(HDC dc, COLORREF color);

// `count` UTF-16 units of `text`, the line's top-left corner at (x, y).
// FALSE for a DC without pixels, a negative count or a missing typeface.
BOOL TextOutW(HDC dc, int x, int y, const char16_t* text, int count);
// The width of `count` units of `text` and the font's line height, in whole
// pixels. FALSE for an unknown DC, a negative count, a null size or a missing
// typeface.
[[nodiscard]] BOOL GetTextExtentPointW(HDC dc, const char16_t* text, int count, SIZE* size);
[[nodiscard]] BOOL GetTextExtentPoint32W(HDC dc, const char16_t* text, int count, SIZE* size);

} // namespace Platform
