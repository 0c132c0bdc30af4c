// Which other applications' windows desktop partitioning may move, and the
// corrections a cell rectangle gets before such a window is placed into it:
// the window's own track sizes, the invisible resize border and the DPI
// virtualisation of DPI-unaware processes.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstdint>
#include <string>

namespace Lumira::WindowChecks {

// "NetUIHWND" and "AdImpApplicationFrame" children move through their top-level ancestor.
bool IsSpecialChildWindow(HWND window);
// The image path of the window's process (psapi's GetModuleFileNameExW into
// 1000 units); empty on any failure on the way.
std::u16string GetWindowProcessImage(HWND window);
// A taskbar class whose process image is explorer's; any failure on the way: false.
bool IsTaskbarWindow(HWND window);
// The test every window event passes before the dispatcher follows the window.
bool IsUntrackableWindow(HWND window);
bool IsAutodeskWindow(HWND window);
// The effective DPI of the monitor nearest the window; without the
// per-monitor DPI function, the LOGPIXELSX of the window's device context.
int GetWindowMonitorDpi(HWND window);

// Track sizes and the work area; `featureFlags` is the partition plug-in's word.
void FitWindowRect(HWND window, RECT& target, const RECT& workArea, std::uint32_t featureFlags);
void ScaleRectForUnawareProcess(HWND window, RECT& target);
void ExtendForInvisibleFrame(HWND window, RECT& target, const RECT& workArea);
// Halves (1-4) and quarters (5-8); false only for span -1.
bool SplitRect(int span, RECT& rect);
bool RectWithin(const RECT& rect, const RECT& outer, int tolerance);

} // namespace Lumira::WindowChecks
