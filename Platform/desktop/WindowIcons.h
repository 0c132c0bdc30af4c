// The virtual desktop's windows answer WM_GETICON (ICON_SMALL, ICON_SMALL2,
// ICON_BIG) from their icon file. The desktop cannot decode images, so the icon
// stand-in (Platform/gdiplus/Icons.h) installs the loader; without one, or for
// a window without an icon file, the answer is 0, as for a window with no icon.
#pragma once

#include "Platform/core/WinTypes.h"

#include <string_view>

namespace Platform {

// An icon of `size` pixels square from the Windows path of an ".ico" file, kept
// by the loader (the caller never destroys it); null when it cannot be read.
using WindowIconLoader = HICON (*)(std::string_view iconFile, int size);
void SetWindowIconLoader(WindowIconLoader loader);
// The loader installed; null for none.
WindowIconLoader CurrentWindowIconLoader();

} // namespace Platform
