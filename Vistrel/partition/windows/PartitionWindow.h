// The partition window: the partition plug-in's hidden main window, where
// every command of the layout menus ends (the main window relays the tray's,
// the menu button forwards its own). Its class is registered on the plug-in's
// window thread before the window is made.
#pragma once

#include "Platform/core/WinTypes.h"

namespace Lumira {

class IStorage;

// "Lumira_DP_PLUGIN_WND_CLASS" with the layout menu's window icon, resolved
// through `storage` (none without one). A class already there is kept.
void RegisterPartitionWindowClass(HINSTANCE instance, IStorage* storage);

// The commands first; WM_DESTROY ends the window thread's loop; the rest
// goes to DefWindowProc. A handled message answers 0.
LRESULT PartitionWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Carries out a layout menu command while the partition plug-in is ready;
// whether it was handled. The on/off commands act but report false.
bool OnPartitionCommand(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

} // namespace Lumira
