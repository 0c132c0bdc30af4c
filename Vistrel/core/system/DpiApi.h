// The shell-scaling entry points of "Shcore.dll", resolved at run time so
// that the program still starts where the library is missing.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstdint>

namespace Lumira {

// Process DPI awareness values.
inline constexpr int PROCESS_DPI_UNAWARE = 0;
inline constexpr int PROCESS_SYSTEM_DPI_AWARE = 1;
inline constexpr int PROCESS_PER_MONITOR_DPI_AWARE = 2;

class DpiApi {
public:
    using GetDpiForMonitorProc = HRESULT (*)(HMONITOR monitor, int dpiType, UINT* dpiX, UINT* dpiY);
    using GetProcessDpiAwarenessProc = HRESULT (*)(HANDLE process, int* awareness);
    using SetProcessDpiAwarenessProc = HRESULT (*)(int awareness);

    // Clears the three entry points, loads "Shcore.dll" from the system folder
    // and resolves them; they stay empty when the library or a function is
    // missing. The SetProcessDpiAwareness entry point, or null.
    static SetProcessDpiAwarenessProc Load();

    static GetDpiForMonitorProc GetDpiForMonitor();
    static GetProcessDpiAwarenessProc GetProcessDpiAwareness();
    static SetProcessDpiAwarenessProc SetProcessDpiAwareness();
};

// Logical pixels per inch of the window's device context (its LOGPIXELSX); 0
// without one. Where the per-monitor DPI is missing, this is the window's DPI.
std::uint32_t DeviceContextDpi(HWND window);

} // namespace Lumira
