// What the dispatcher asks of the window tracker (snapping, drops, the records
// of snapped windows), and the process-wide holder of the current one.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Vistrel/partition/layout/FractionRect.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace Lumira {

class IPartitionManager;
class ISendToPanel;

class IWindowTracker {
public:
    virtual ~IWindowTracker() = default;
    virtual void SnapToCell(HWND window, std::uint32_t packedCell, bool maximize) = 0;
    virtual void DropOnPanel(HWND window) = 0;
    virtual void ForgetIfMoved(HWND window) = 0;
    // The window's rectangle from before its snap, when it is snapped.
    virtual std::optional<RECT> RestoreRectOf(HWND window) const = 0;
    virtual void RemapSnappedDisplays() = 0;
    virtual void ResnapAll(int flags) = 0;
    virtual void RebuildDisplayLabels() = 0;
    // The partition plug-in's layout type of a display index (the layout menu's check).
    virtual int GetLayoutType(std::uint32_t display) = 0;
    // The snappable top-level windows with a title, in handle order; the
    // layout menu calls it on the thread that builds the menu.
    virtual bool EnumerateTopWindows(std::map<HWND, std::string>& windows) = 0;

    // Places the window at fractions of a display's work area without
    // recording it; whether the placement was made.
    virtual bool PlaceAtFraction(HWND, const FractionRect&) { return false; }
    // A panel drop over several cells: they become one cell of a custom grid
    // and the window is snapped into it.
    virtual void SnapToNewCell(HWND, const FractionRect&) {}
    // Opens (for the window) or closes the send-to panel.
    virtual void ShowSendToPanel(bool, HWND) {}
    // Brings the window to the front, restoring it when minimised.
    virtual void ActivateWindow(HWND) {}
    // The objects the tracker holds; null when it has none.
    virtual std::shared_ptr<ISendToPanel> SendToPanel() const { return nullptr; }
    virtual std::shared_ptr<IPartitionManager> PartitionManager() const { return nullptr; }
};

// The holder keeps the tracker alive while a caller uses it; the fixture's reset clears it.
void SetCurrentWindowTracker(std::shared_ptr<IWindowTracker> tracker);
std::shared_ptr<IWindowTracker> CurrentWindowTracker();
// Clears the holder when it holds this tracker.
void ClearCurrentWindowTracker(const IWindowTracker* tracker);

} // namespace Lumira
