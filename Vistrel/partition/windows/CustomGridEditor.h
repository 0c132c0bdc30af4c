// The custom grid editor: while the grids are customised every grid window
// hands its messages to CustomGridEditorProc, which turns mouse, touch and
// gesture input into calls on the editing model (DPCustomGrid), paints the
// working cells and the highlighted line, carries out the toolbar's and Esc's
// commands, shows the hints through the message popup and ends editing by
// exit or save.
//
// The window procedure runs on the partition window thread, which alone
// keeps the state of a press, a gesture and a tracked touch contact: that
// state is process-wide (the fixture's reset clears it) and asserts its thread
// instead of taking a lock; tests drive it through the grid windows. EndEditing
// may also come from the partition message thread, when the partition manager
// ends customising; it touches only the model, the toolbar and the popup's
// window.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/desktop/WindowClass.h"

#include <cstdint>
#include <memory>

namespace Lumira {

class DPCustomGrid;
class IDesktopPartition;

namespace CustomGridEditor {

// Commands the editor takes as WM_COMMAND.
inline constexpr WPARAM UndoCommand = 100;
inline constexpr WPARAM ExitCommand = 101;
inline constexpr WPARAM SaveCommand = 102;
inline constexpr WPARAM RemoveLineCommand = 105;
inline constexpr WPARAM EraseAllCommand = 106;
inline constexpr WPARAM StartCommand = 107;
inline constexpr WPARAM FollowPointerCommand = 108;

// A press counts as a click only this far inside the work area's edges.
inline constexpr LONG PressMargin = 20;
// A pinch acts when the finger distance changed by more than this...
inline constexpr std::uint64_t PinchThreshold = 10;
// ...and grows or shrinks the cell by this on each inner side.
inline constexpr LONG PinchStep = 11;
inline constexpr LONG GestureNotifyTolerance = 20;
inline constexpr LONG TapTolerance = 50;
inline constexpr LONG TouchTolerance = 15;
// The cells' pen and the highlight's brush.
inline constexpr int CellPenWidth = 3;
inline constexpr COLORREF CellPenColour = 0x808080;
inline constexpr COLORREF HighlightColour = 0xFFFF00;

inline constexpr UINT TooSmallTextId = 185;
inline constexpr UINT HintTextId = 186;
inline constexpr const char* HintTitle = "DP_tooltip_title_leftclick";
inline constexpr const char* TooSmallTitle = "DP_tooltip_title_smalllayout";
inline constexpr const char* ExitQuestion = "Do you wan to exit without saving?";
inline constexpr const char* ExitCaption = "Customize Desktop Partiton";

} // namespace CustomGridEditor

LRESULT CustomGridEditorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The screen's working cells in the grey pen and the highlight bar, in the
// coordinates of its grid window (the work area's top-left at 0, 0).
void PaintCustomGrid(HDC dc, std::uint32_t screen);
// A completed click at a screen point on a grid window: the model edits, the
// window repaints, and a too-small cell shows its warning.
void ClickCustomGrid(POINT point, HWND window);
// A left button released at a screen point over a grid window.
void OnEditorButtonUp(POINT point, HWND window);
// Closes the editor: editing off, undo record cleared, cursor restored,
// toolbar and popup hidden.
void EndEditing();

// The partition plug-in of the current partition manager; null without one.
IDesktopPartition* EditorPartition();
// The process's editing model, made on first use from the partition
// plug-in's product; null when there is neither a model nor a product.
std::shared_ptr<DPCustomGrid> EditorModel(IDesktopPartition* partition);

} // namespace Lumira
