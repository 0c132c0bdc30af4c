// Per-monitor DPI and process DPI awareness: the calls of "Shcore.dll"
// (GetDpiForMonitor, GetProcessDpiAwareness, SetProcessDpiAwareness) and of
// "User32.dll" (GetDpiForWindow, SetProcessDPIAware), which the programs look
// up by name. A monitor's effective DPI is the virtual desktop's; another
// process's awareness is its record's. Monitor DPI is answered as a
// per-monitor-aware caller sees it.
#pragma once

#include "Platform/core/WinTypes.h"

namespace Platform {

inline constexpr int MDT_EFFECTIVE_DPI = 0;
inline constexpr int MDT_ANGULAR_DPI = 1;
inline constexpr int MDT_RAW_DPI = 2;

inline constexpr int PROCESS_DPI_UNAWARE = 0;
inline constexpr int PROCESS_SYSTEM_DPI_AWARE = 1;
inline constexpr int PROCESS_PER_MONITOR_DPI_AWARE = 2;

// E_INVALIDARG for a handle that names no monitor, an unknown type or a null answer.
HRESULT GetDpiForMonitor(HMONITOR monitor, int dpiType, UINT* dpiX, UINT* dpiY);
// A null process is this one; E_INVALIDARG for a handle OpenProcess did not give
// or a null answer; E_ACCESSDENIED, the answer untouched, for a process whose
// record denies it. A process of no record counts as DPI-unaware.
HRESULT GetProcessDpiAwareness(HANDLE process, int* awareness);
// Once per process: E_ACCESSDENIED when the awareness is already set,
// E_INVALIDARG for a value other than 0, 1 or 2.
HRESULT SetProcessDpiAwareness(int awareness);
// Makes the process system aware unless its awareness is set; TRUE either way.
BOOL SetProcessDPIAware();
// 96 for a DPI-unaware window, the primary monitor's DPI for a system-aware
// one, its monitor's for a per-monitor-aware one; 0 with
// ERROR_INVALID_PARAMETER for a handle that names no window.
UINT GetDpiForWindow(HWND hwnd);

// Register the two modules among the system libraries; idempotent.
void InstallShcoreModule();
void InstallUser32Module();

} // namespace Platform
