#include "Platform/gdiplus/Icons.h"

namespace Platform {

HANDLE LoadImageW(HINSTANCE, const char16_t*, UINT, int, int, UINT) { return nullptr; }
HICON LoadIconW(HINSTANCE, const char16_t*) { return nullptr; }
BOOL DestroyIcon(HICON) { return FALSE; }
BOOL DrawIconEx(HDC, int, int, HICON, int, int, UINT, HBRUSH, UINT) { return FALSE; }
HICON LoadIconFile(std::string_view, int) { return nullptr; }
HICON CreateIconFromPixels(GdiPixels) { return nullptr; }
std::shared_ptr<const GdiPixels> IconPixels(HICON) { return nullptr; }
std::size_t LiveIconsForTest() { return 0; }

} // namespace Platform
