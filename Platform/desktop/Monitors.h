// Desktop monitors over the simulated machine: each source attached to the
// desktop with a monitor on it is one desktop monitor, at the source's desktop
// rectangle.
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
// SM_CMONITORS: the desktop monitors; other metrics answer 0.
int GetSystemMetrics(int index);

} // namespace Platform
