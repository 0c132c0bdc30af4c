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

// The default desktop's applications the presets page lists, each with its
// icon file: a browser on the external monitor, a photo viewer hosted by
// "dllhost.exe" and a packaged application in its frame host's window.
inline constexpr const char* kBrowserImage = "C:\\Program Files\\Chrome\\Application\\chrome.exe";
inline constexpr const char* kBrowserTitle = "New Tab - Chrome";
inline constexpr const char* kViewerTitle = "Photo - Viewer A";
inline constexpr const char* kPackageRoot = "C:\\Program Files\\WindowsApps\\Norvik.Weather_1.2.0.0_x64__n7q2m8k4r1t6w";
inline constexpr const char* kPackagedTitle = "Weather";
inline constexpr const char* kPackagedAumid = "Norvik.Weather_n7q2m8k4r1t6w!App";
// Where the fixture's icons lie (one ".ico" each, kIconNames).
inline constexpr const char* kIconFolder = "C:\\ProgramData\\Norvik Desktop\\Icons";
inline constexpr const char* kIconNames[] = {"chrome", "viewer", "weather"};

// The taskbars, "Untitled - Notepad" (800 x 600, resizable) and a fixed
// dialog above it (no maximise box), both on the primary monitor; below them
// the presets' applications (above). The foreground is the dialog.
Platform::VirtualDesktop DefaultDesktop(const Platform::SimulatedMachine& machine);

} // namespace Simulators
