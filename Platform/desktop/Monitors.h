// Desktop monitors over the simulated machine: each source attached to the
// desktop with a monitor on it is one desktop monitor, at the source's desktop
// rectangle. Its work area is that less the virtual desktop's visible taskbars
// ("Shell_TrayWnd", "Shell_SecondaryTrayWnd") docked along one of its edges.
#pragma once

#include "Platform/core/WinTypes.h"

#include <functional>
#include <string>

namespace Platform {

inline constexpr DWORD MONITORINFOF_PRIMARY = 0x00000001;
inline constexpr DWORD MONITOR_DEFAULTTONULL = 0;
inline constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
inline constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
inline constexpr int SM_CMONITORS = 80;

struct MONITORINFOEXA {
    DWORD cbSize = 72;
    RECT rcMonitor{};
    RECT rcWork{};
    DWORD dwFlags = 0;
    std::string szDevice; // the source's device name, "\\.\DISPLAY1"
};

using MONITORENUMPROC = std::function<BOOL(HMONITOR, HDC, RECT*, LPARAM)>;

// Every desktop monitor in source order; stops when the callback answers FALSE.
// `clip` (optional) limits the walk to monitors that intersect it.
[[nodiscard]] BOOL EnumDisplayMonitors(HDC dc, const RECT* clip, const MONITORENUMPROC& callback, LPARAM data);
// FALSE for a handle that names no desktop monitor.
[[nodiscard]] BOOL GetMonitorInfoA(HMONITOR monitor, MONITORINFOEXA* info);
// The monitor containing the point; otherwise null, the primary or the nearest as `flags` say.
HMONITOR MonitorFromPoint(POINT point, DWORD flags);
// The monitor the rectangle overlaps most (the first of equals); without
// any overlap null, the primary or the nearest as `flags` say.
HMONITOR MonitorFromRect(const RECT* rect, DWORD flags);
// The monitor of the window's rectangle (a minimised window's normal one);
// for a handle that names no window null, or the primary when `flags` asks
// for a monitor.
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags);

inline constexpr UINT SPI_GETWORKAREA = 0x0030;
// SPI_GETWORKAREA only: the primary monitor's work area into the RECT at
// `pvParam`. FALSE with ERROR_INVALID_PARAMETER for anything else.
BOOL SystemParametersInfo(UINT action, UINT uiParam, void* pvParam, UINT winIni);

// SM_CMONITORS: the desktop monitors; other metrics answer 0.
int GetSystemMetrics(int index);

} // namespace Platform
