// The send-to panel as the window tracker and the dispatcher tell it: the
// small picture of every screen's cells that follows a dragged window and
// takes its drop. Called on the partition message thread.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Vistrel/partition/layout/FractionRect.h"

#include <cstdint>

namespace Lumira {

// The panel's pending rectangles of a drop, in panel coordinates; a rectangle
// whose right is below its left or bottom below its top is not set.
struct PanelDropState {
    RECT dropRect{0, 0, -1, -1};
    RECT frameDropRect{0, 0, -1, -1};
    std::uint32_t screen = 0;
};

class ISendToPanel {
public:
    // WM_APP + 1000 to the message window: build the visible panel (wParam: the
    // menu button's window, or 0 for a drag).
    static constexpr UINT BuildPanelMessage = 0x8000 + 1000;

    virtual ~ISendToPanel() = default;

    // The panel's windows, laid out with the partition plug-in's
    // customisation when it has one; on the plug-in's window thread.
    virtual void Create() = 0;
    virtual void Rebuild() = 0;
    virtual void Redraw() = 0;
    virtual void UpdateScreenSlot(std::uint32_t display, int layoutType) = 0;
    virtual void Show(bool show) = 0;
    virtual void SetDraggedWindow(HWND window) = 0;
    virtual HWND DraggedWindow() const = 0;
    // Snaps the dragged window into the cell under the cursor.
    virtual void Drop(POINT cursor) = 0;
    // A panel rectangle as fractions of that screen's slot.
    virtual FractionRect ZoneFraction(std::uint32_t screen, const RECT& rect) = 0;
    virtual void PlaceOverWorkArea(POINT cursor) = 0;
    // Near the cursor, on the side away from the drag's direction.
    virtual void PlaceNearCursor(POINT cursor, int direction) = 0;
    virtual void FollowCursor(POINT cursor) = 0;
    // The cell under the cursor becomes the hover cell and is previewed.
    virtual void TrackDrag(POINT cursor) = 0;
    virtual PanelDropState DropState() const = 0;
    // Highlight hidden, both rectangles unset, screen 0.
    virtual void ResetDropState() = 0;
    virtual HWND MessageWindow() const = 0;
    virtual HWND PanelWindow() const = 0;
};

} // namespace Lumira
