#include "Platform/gdiplus/GdiDrawing.h"

namespace Platform {

BOOL Rectangle(HDC, int, int, int, int) { return FALSE; }
int FillRect(HDC, const RECT*, HBRUSH) { return 0; }

} // namespace Platform
