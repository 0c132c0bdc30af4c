#include "Platform/desktop/Painting.h"

namespace Platform {

BOOL InvalidateRect(HWND, const RECT*, BOOL) { return FALSE; }
BOOL ValidateRect(HWND, const RECT*) { return FALSE; }
BOOL UpdateWindow(HWND) { return FALSE; }
BOOL GetUpdateRect(HWND, RECT*, BOOL) { return FALSE; }
BOOL GetClientRect(HWND, RECT*) { return FALSE; }
std::optional<UpdateRegion> TakeUpdateRegion(HWND) { return std::nullopt; }
void SetDefaultPaintHandler(DefaultPaintHandler) {}

} // namespace Platform
