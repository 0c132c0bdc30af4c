// SHGetFileInfoW's icons: the small or large icon of an executable, which is
// the icon file the virtual desktop records for a process with that image
// (Platform/desktop/VirtualDesktop.h). An executable without one has no icon
// of its own to give, and the call fails as it does for such a file.
#pragma once

#include "Platform/core/WinTypes.h"

inline constexpr UINT SHGFI_LARGEICON = 0x000000;
inline constexpr UINT SHGFI_SMALLICON = 0x000001;
inline constexpr UINT SHGFI_USEFILEATTRIBUTES = 0x000010;
inline constexpr UINT SHGFI_ICON = 0x000100;

struct SHFILEINFOW {
    HICON hIcon = nullptr;
    int iIcon = 0;
    DWORD dwAttributes = 0;
    char16_t szDisplayName[260] = {};
    char16_t szTypeName[80] = {};
};

namespace Platform {

// SHGFI_ICON (with SHGFI_SMALLICON: 16 pixels, else 32) only: nonzero with
// `info->hIcon` an icon the caller destroys; 0 (and a null icon) for a path
// no process image has an icon for, other flags, or a bad `info` size.
DWORD_PTR SHGetFileInfoW(const char16_t* path, DWORD fileAttributes, SHFILEINFOW* info, UINT infoSize, UINT flags);

} // namespace Platform
