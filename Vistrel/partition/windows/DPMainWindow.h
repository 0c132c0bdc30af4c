// The partition plug-in's hidden main window, known process-wide so that the
// layout menu, the ownership thread and the tracker reach it. Null until the
// window thread made it; the test fixture's reset clears it.
#pragma once

#include "Platform/core/WinTypes.h"

namespace Lumira::DPMainWindow {

inline constexpr const char* ClassName = "Lumira_DP_PLUGIN_WND_CLASS";
inline constexpr const char* WindowName = "Lumira_DP_Plugin_Main_Window";

HWND Get();
void Set(HWND window);

} // namespace Lumira::DPMainWindow
