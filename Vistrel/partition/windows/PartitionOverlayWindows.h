// The partition's overlay windows and their process-wide state: the preview
// window, the grid window of each display index, whether the preview is shown,
// and the customising and pending-click flags the grid editor uses. The
// windows live on the partition plug-in's window thread; the test fixture's
// reset clears the state.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/desktop/WindowClass.h"

#include <cstdint>
#include <map>

namespace Lumira::PartitionOverlay {

inline constexpr const char* ClassName = "Lumira_GridWndClass";
inline constexpr const char* WindowTitle = "Lumira_Grid_Window";
inline constexpr COLORREF BackgroundColour = RGB(128, 128, 150);
inline constexpr COLORREF GridPenColour = 0x808080;
inline constexpr int GridPenWidth = 4;
inline constexpr BYTE Alpha = 91;
// Grid windows are made for display indexes 1 to this.
inline constexpr std::uint32_t GridWindowCount = 9;
// WM_COMMAND to the first grid window: the grid editor starts.
inline constexpr WPARAM StartEditorCommand = 107;

// Registers the class and makes the preview window, then, with `withGrids`, a
// grid window per display index owned by `owner`; with the raw-touch bit in
// the partition plug-in's `featureFlags` each takes fine touch input while it
// lives. Runs on the window thread (the windows are its own); the preview
// window, or null when it cannot be made.
HWND Create(HWND owner, bool withGrids, std::uint32_t featureFlags);

// Repaints a grid window now.
void Redraw(HWND grid);

HWND PreviewWindow();
// The grid windows by handle, each with its display index.
std::map<HWND, std::uint32_t> GridWindows();
// The first grid window, in handle order, of the display index; null when none.
HWND GridWindowOf(std::uint32_t display);
// The grid window first in handle order; null when there is none.
HWND FirstGridWindow();
// The display index of a grid window; 0 when it is not one.
std::uint32_t DisplayOfGridWindow(HWND window);

// Sets the preview-shown flag and returns the old value.
bool ExchangePreviewShown(bool shown);

// 1 while the grids are open for customising.
bool Customising();
// Sets the flag and returns the old value.
bool ExchangeCustomising(bool customising);

// While customising, the grid windows hand every message to this procedure
// (the grid editor's); without one they behave as plain grids.
void SetGridEditorProcedure(WNDPROC procedure);

// Set by the editor on a button press; OnGridClick consumes it.
void SetPendingClick();
bool TakePendingClick();

} // namespace Lumira::PartitionOverlay
