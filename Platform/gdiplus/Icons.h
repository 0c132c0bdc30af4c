// Icons: an HICON is an opaque handle holding premultiplied ARGB pixels. They
// come from ".ico" files (IcoFile.h) or the built-in application picture, are
// drawn into DCs, and turn into GDI+ bitmaps (GdiplusImages.h). Shared icons
// (LoadIconW, LR_SHARED, the desktop's window icons) live until the process
// ends; DestroyIcon leaves them be.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/gdiplus/GdiSurfaces.h"

#include <cstddef>
#include <memory>
#include <string_view>

inline constexpr UINT IMAGE_BITMAP = 0;
inline constexpr UINT IMAGE_ICON = 1;

inline constexpr UINT LR_DEFAULTCOLOR = 0x0000;
inline constexpr UINT LR_LOADFROMFILE = 0x0010;
inline constexpr UINT LR_DEFAULTSIZE = 0x0040;
inline constexpr UINT LR_SHARED = 0x8000;

inline constexpr UINT DI_MASK = 0x0001;
inline constexpr UINT DI_IMAGE = 0x0002;
inline constexpr UINT DI_NORMAL = 0x0003;

// A resource id passed where a name goes.
inline const char16_t* MAKEINTRESOURCEW(WORD id)
{
    return reinterpret_cast<const char16_t*>(static_cast<std::uintptr_t>(id));
}
inline const char16_t* const IDI_APPLICATION = MAKEINTRESOURCEW(32512);

namespace Platform {

// The size of an icon when none is given (SM_CXICON) and of a small one (SM_CXSMICON).
inline constexpr int DefaultIconSize = 32;
inline constexpr int SmallIconSize = 16;

// IMAGE_ICON with LR_LOADFROMFILE: `name` a Windows path of an ".ico"
// file; `width`, `height` 0 is the default size. The best image of the file
// is scaled to the size asked. IMAGE_BITMAP with LR_LOADFROMFILE: a ".bmp"
// file (BmpFile.h) as a GDI bitmap, 0 being the picture's own width or height;
// the caller deletes it with DeleteObject. Null with ERROR_FILE_NOT_FOUND for
// a missing file (or a refused path), ERROR_INVALID_DATA for a damaged one,
// ERROR_INVALID_PARAMETER for another type or no LR_LOADFROMFILE.
[[nodiscard]] HANDLE LoadImageW(HINSTANCE instance, const char16_t* name, UINT type, int width, int height,
                                UINT flags);
// Null `instance` with IDI_APPLICATION: the built-in application picture (shared).
// Anything else: null with ERROR_RESOURCE_NAME_NOT_FOUND.
[[nodiscard]] HICON LoadIconW(HINSTANCE instance, const char16_t* name);
// FALSE with ERROR_INVALID_CURSOR_HANDLE for an unknown icon.
BOOL DestroyIcon(HICON icon);
// Scaled to `width` x `height` (0: the icon's own size), source over the DC's
// pixels. FALSE for an unknown icon or a DC without pixels.
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH flickerFree, UINT flags);

// An icon of `size` from an ".ico" file's Windows path; null when it cannot be read.
[[nodiscard]] HICON LoadIconFile(std::string_view windowsPath, int size);
// An icon holding `pixels`; the caller destroys it.
[[nodiscard]] HICON CreateIconFromPixels(GdiPixels pixels);
// The pixels of an icon; null for an unknown one.
std::shared_ptr<const GdiPixels> IconPixels(HICON icon);
// Icons not yet destroyed (shared ones not counted), for tests that look for leaks.
std::size_t LiveIconsForTest();

} // namespace Platform
