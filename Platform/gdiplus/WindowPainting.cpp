#include "Platform/gdiplus/WindowPainting.h"

namespace Platform {

HDC BeginPaint(HWND, PAINTSTRUCT*) { return nullptr; }
BOOL EndPaint(HWND, const PAINTSTRUCT*) { return FALSE; }
std::optional<GdiPixels> CopyWindowSurface(HWND) { return std::nullopt; }

} // namespace Platform
