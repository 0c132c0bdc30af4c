// The paint cycle of this process's windows: each has a surface of its client
// size (premultiplied ARGB, transparent black when made; resizing keeps what
// still fits). BeginPaint takes the window's update region (Platform/desktop/
// Painting.h), erases with the class brush when asked, and hands a DC on the
// surface; EndPaint releases it. The surface outlives the DC: what painting
// left is what the monitor pictures show.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/gdiplus/GdiSurfaces.h"

#include <cstddef>
#include <optional>

struct PAINTSTRUCT {
    HDC hdc = nullptr;
    BOOL fErase = FALSE; // TRUE when the caller must erase (BeginPaint had no class brush to do it)
    RECT rcPaint;
    BOOL fRestore = FALSE;
    BOOL fIncUpdate = FALSE;
    BYTE rgbReserved[32] = {};
};

namespace Platform {

// Null for a window that is gone or another application's, or a null `paint`.
[[nodiscard]] HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

// A copy of the window's surface (as large as its client area); nullopt for a
// window that is gone or another application's.
std::optional<GdiPixels> CopyWindowSurface(HWND window);

// How many windows hold a surface now; a window gives its own back as it goes.
std::size_t WindowSurfacesHeld();

} // namespace Platform
