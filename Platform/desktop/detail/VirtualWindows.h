// The window calls' share for the virtual desktop's windows: what the window,
// placement, message and monitor stand-ins do when a handle names another
// application's window. Every change goes through CurrentDesktop, so it is
// written back for the other processes of the root.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/desktop/VirtualDesktop.h"

#include <functional>
#include <optional>
#include <vector>

namespace Platform::DesktopDetail {

bool IsVirtualHandle(HWND hwnd);
inline HWND VirtualHandle(std::uintptr_t handle) { return reinterpret_cast<HWND>(handle); }

// A copy of the window's record; none for a handle that names none.
std::optional<DesktopWindow> VirtualWindow(HWND hwnd);
// Where the window is now: its normal rectangle, the work area when it is
// maximised, off screen when it is minimised.
RECT VirtualWindowRect(const DesktopWindow& window);
// Its style with WS_MINIMIZE and WS_MAXIMIZE as its show state says.
DWORD VirtualWindowStyle(const DesktopWindow& window);
// The top-level windows (no parent), topmost first.
std::vector<HWND> VirtualTopLevelWindows();
// The children of `parent` (a virtual window), topmost first.
std::vector<HWND> VirtualChildWindows(HWND parent);

// Changes the window's record; FALSE with ERROR_INVALID_WINDOW_HANDLE when the
// handle names none. The change gets the desktop as it was, to read monitors' DPI.
BOOL ChangeVirtualWindow(HWND hwnd, const std::function<void(DesktopWindow&)>& change);

// A width and height the window takes: its track sizes hold, scaled for a
// DPI-unaware process by the DPI of the monitor of `rect`.
SIZE TrackedSize(const DesktopWindow& window, const RECT& rect);

// Answers a message from the record: WM_GETTEXT (after the window's text
// delay), WM_GETTEXTLENGTH, WM_GETMINMAXINFO; 0 for anything else. A hung
// window answers nothing: ERROR_TIMEOUT, at once with SMTO_ABORTIFHUNG or
// without a time-out (where a real sender would wait for ever), else after the
// time-out. Waits go through the clock.
bool SendToVirtualWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                         std::optional<UINT> timeoutMs, LRESULT* result);

} // namespace Platform::DesktopDetail
