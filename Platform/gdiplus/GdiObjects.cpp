#include "Platform/gdiplus/GdiObjects.h"

namespace Platform {

HPEN CreatePen(int, int, COLORREF) { return nullptr; }
HBRUSH CreateSolidBrush(COLORREF) { return nullptr; }
HGDIOBJ GetStockObject(int) { return nullptr; }
COLORREF GetSysColor(int) { return RGB(255, 255, 255); }
std::optional<GdiPen> PenOf(HGDIOBJ) { return std::nullopt; }
std::optional<GdiBrush> BrushOf(HGDIOBJ) { return std::nullopt; }

} // namespace Platform
