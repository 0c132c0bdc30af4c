// The hidden main window's procedure: every message first becomes the
// product's system events (the application object's dispatch), then the
// window's own messages and commands are handled.
#pragma once

#include "Platform/core/WinTypes.h"

#include <string_view>

namespace Lumira {

class App;

inline constexpr std::string_view MainWindowClass = "4E5A9108-03C6-432E-A844-176AB58BA406NKVL";
inline constexpr std::string_view OldMainWindowClass = "WndClass_NorvikAIO";
inline constexpr std::string_view MainWindowTitle = "Norvik Vistrel";

// The application object the procedure hands messages to; set before the
// window is made and cleared after it is gone.
void SetMainWindowApp(App* app);

LRESULT MainWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace Lumira
