// GDI pens and brushes, made, selected into DCs (GdiSurfaces.h) and deleted;
// the stock ones exist always and are never deleted.
#pragma once

#include "Platform/core/WinTypes.h"

#include <optional>

inline constexpr int PS_SOLID = 0;
inline constexpr int PS_NULL = 5;

inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int HOLLOW_BRUSH = NULL_BRUSH;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;

namespace Platform {

// PS_SOLID or PS_NULL; a width below 1 draws 1 pixel wide. Null for another style.
[[nodiscard]] HPEN CreatePen(int style, int width, COLORREF color);
[[nodiscard]] HBRUSH CreateSolidBrush(COLORREF color);
// Null for an index not listed above or in GdiText.h (the stock fonts).
HGDIOBJ GetStockObject(int index);
// COLOR_WINDOW (white) and the few other system colours this desktop paints.
COLORREF GetSysColor(int index);

struct GdiPen {
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};
struct GdiBrush {
    bool hollow = false;
    COLORREF color = 0;
};
// What a pen or brush draws; a brush given as (COLOR_x + 1), as window
// classes do, is that system colour's. Nullopt for anything else.
std::optional<GdiPen> PenOf(HGDIOBJ object);
std::optional<GdiBrush> BrushOf(HGDIOBJ object);

} // namespace Platform
