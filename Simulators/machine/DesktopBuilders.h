// Builders of virtual desktops for tests and fixtures: other applications'
// processes and windows, the taskbars, and the desktop `make run` starts with.
#pragma once

#include "Platform/desktop/VirtualDesktop.h"
#include "Platform/machine/SimulatedMachine.h"

#include <string>

namespace Simulators {

inline constexpr DWORD kExplorerProcessId = 4120;
inline constexpr int kTaskbarHeight = 40;

// Adds the process (replacing one of the same id) and returns it.
Platform::DesktopProcess& AddProcess(Platform::VirtualDesktop& desktop, DWORD id, std::string image,
                                     int dpiAwareness = 2);

// Appends a window of that process with the next free handle, below the
// windows already there, and returns it for further changes.
Platform::DesktopWindow& AddWindow(Platform::VirtualDesktop& desktop, std::string className, std::string title,
                                   DWORD style, RECT rect, DWORD processId);

// Explorer's taskbars, `height` pixels along the bottom of the monitors of
// the machine: "Shell_TrayWnd" on the primary, "Shell_SecondaryTrayWnd" on
// the others unless `everyMonitor` is false.
void AddTaskbars(Platform::VirtualDesktop& desktop, const Platform::SimulatedMachine& machine,
                 int height = kTaskbarHeight, bool everyMonitor = true);

// The taskbars, "Untitled - Notepad" (800 x 600, resizable) and a fixed
// dialog above it (no maximise box), both on the primary monitor.
Platform::VirtualDesktop DefaultDesktop(const Platform::SimulatedMachine& machine);

} // namespace Simulators
