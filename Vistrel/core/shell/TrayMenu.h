// Vistrel's notification-area icon (icon 128 of the main window, callback
// 3246): a left click shows the user interface, releasing the right button
// shows the tray menu built from the product display and the plug-ins.
#pragma once

#include "Platform/core/WinTypes.h"

namespace Lumira {

// 1 always.
LRESULT GlintIconNotify(HWND hwnd, WPARAM wParam, LPARAM lParam);

// Builds the menu into the process-wide handle (the previous one destroyed).
HMENU BuildTrayMenu(HWND hwnd);
// The last menu built, or null; destroyed at shutdown.
HMENU GetTrayMenu();
void DestroyTrayMenu();

// Adds and removes the icon itself.
bool AddTrayIcon(HWND hwnd);
void RemoveTrayIcon(HWND hwnd);

} // namespace Lumira
