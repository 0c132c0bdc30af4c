#include "Platform/gdiplus/ShellFileInfo.h"

namespace Platform {

DWORD_PTR SHGetFileInfoW(const char16_t*, DWORD, SHFILEINFOW*, UINT, UINT) { return 0; }

} // namespace Platform
