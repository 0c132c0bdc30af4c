// The paint state of this process's windows. A window is invalid from its
// creation and after InvalidateRect; while it is, its thread's message loop
// makes WM_PAINT for it once no posted message waits (before timers), and keeps
// making it until BeginPaint (Platform/gdiplus/WindowPainting.h) or ValidateRect
// validates the window. The update rectangle is the union of what was
// invalidated; the erase flag says whether BeginPaint fills it with the class
// brush first.
#pragma once

#include "Platform/core/WinTypes.h"

#include <optional>

namespace Platform {

// Null `rect`: the whole client area. FALSE with ERROR_INVALID_WINDOW_HANDLE
// for a window that is gone; another application's window has nothing to paint
// here and answers TRUE.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
// Validates the whole window whatever `rect` says, since BeginPaint paints all
// of the update rectangle at once.
BOOL ValidateRect(HWND hwnd, const RECT* rect);
// Sends WM_PAINT at once (on the window's thread, as SendMessage does) when the
// window is invalid; TRUE when there was nothing to do.
BOOL UpdateWindow(HWND hwnd);
// Whether the window is invalid, with the update rectangle in client pixels
// (`rect` may be null). `erase` is unused: erasing is BeginPaint's.
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
// {0, 0, width, height}: windows here have no frame of their own, so the
// client area is the whole window.
[[nodiscard]] BOOL GetClientRect(HWND hwnd, RECT* rect);

// What BeginPaint takes over: the update rectangle and the erase flag, the
// window now valid. Nullopt for a window that is gone or not this process's.
struct UpdateRegion {
    bool invalid = false;
    RECT rect;
    bool erase = false;
};
std::optional<UpdateRegion> TakeUpdateRegion(HWND hwnd);

// DefWindowProc answers WM_PAINT with this (installed by the painting stand-in:
// it erases and validates as BeginPaint and EndPaint do); without one it validates.
using DefaultPaintHandler = void (*)(HWND hwnd);
void SetDefaultPaintHandler(DefaultPaintHandler handler);

} // namespace Platform
