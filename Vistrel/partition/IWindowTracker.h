// What the dispatcher asks of the window tracker (snapping, drops, the records
// of snapped windows), and the process-wide holder of the current one.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace Lumira {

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
};

// The holder keeps the tracker alive while a caller uses it; the fixture's reset clears it.
void SetCurrentWindowTracker(std::shared_ptr<IWindowTracker> tracker);
std::shared_ptr<IWindowTracker> CurrentWindowTracker();

} // namespace Lumira
