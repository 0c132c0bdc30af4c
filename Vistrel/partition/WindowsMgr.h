// The window tracker: moves other applications' top-level windows into the
// cells of a display's layout, remembers which window went into which cell,
// puts windows back when layouts or displays change, and lists the open
// windows for the layout menu.
//
// Threads: built on the partition plug-in's window thread; every other
// operation runs on the partition message thread, one message at a time,
// except EnumerateTopWindows (the layout menu's thread), which reads no
// record. The records and the display labels are the message thread's alone.
//
// Window changes go through the display-service plug-in, which acts on the
// window here while the service's helper window is missing and asks the
// service otherwise. Failures are silent, as on every partition path; only
// PlaceAtFraction answers.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/desktop/WindowPosition.h"
#include "Vistrel/partition/IWindowTracker.h"
#include "Vistrel/partition/layout/FractionRect.h"
#include "Vistrel/partition/SnappedWindow.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Lumira {

class IDesktopPartition;
class IDisplay;
class IDPMenuBar;
class ILumiraService;
class ISendToPanel;
class PartitionMgr;

class WindowsMgr : public IWindowTracker {
public:
    // Objects of their own that the tracker holds; a missing menu button or
    // send-to panel is built here.
    struct Parts {
        std::shared_ptr<IDPMenuBar> menuBar;
        std::shared_ptr<ISendToPanel> sendToPanel;
    };

    // A window's first placement is re-done after this, once it has taken
    // the DPI of the display it was moved to.
    static constexpr std::uint32_t DpiSettleMs = 10;
    // How long a window may take to answer for its title in the window list.
    static constexpr std::uint32_t TitleAnswerMs = 50;

    // Builds the partition manager and publishes it, reads the display areas,
    // applies every screen's layout and records the screens' labels.
    WindowsMgr(IDisplay* displays, IDesktopPartition* partition, ILumiraService* service, Parts parts = {});
    ~WindowsMgr() override;
    WindowsMgr(const WindowsMgr&) = delete;
    WindowsMgr& operator=(const WindowsMgr&) = delete;

    // IWindowTracker.
    int GetLayoutType(std::uint32_t display) override;
    bool EnumerateTopWindows(std::map<HWND, std::string>& windows) override;
    void SnapToCell(HWND window, std::uint32_t packedCell, bool maximize) override;
    void DropOnPanel(HWND window) override;
    void ForgetIfMoved(HWND window) override;
    std::optional<RECT> RestoreRectOf(HWND window) const override;
    void RemapSnappedDisplays() override;
    void ResnapAll(int display) override;
    void RebuildDisplayLabels() override;
    bool PlaceAtFraction(HWND window, const FractionRect& where) override;
    void SnapToNewCell(HWND window, const FractionRect& where) override;
    void ShowSendToPanel(bool show, HWND window) override;
    void ActivateWindow(HWND window) override;
    std::shared_ptr<ISendToPanel> SendToPanel() const override;
    std::shared_ptr<IPartitionManager> PartitionManager() const override;

    // Places the window into the target (screen pixels) and records it.
    void SnapWindow(HWND window, std::uint32_t packedCell, RECT target, bool maximize);

    // The records, in handle order, and the labels, for tests.
    std::vector<SnappedWindow> Snapped() const;
    std::map<std::uint32_t, std::vector<std::string>> DisplayLabels() const;

private:
    bool HasFeature(std::uint32_t bit);
    RECT WorkAreaOf(std::uint32_t display) const;
    // The cell's rectangle split by its span; none when missing or not in use.
    std::optional<RECT> CellRect(std::uint32_t packedCell) const;
    // Stores the record with the rectangle the window now has.
    void Record(SnappedWindow record);
    void ResizePath(HWND window, WINDOWPLACEMENT placement, const SnappedWindow& record, RECT target,
                    bool maximize);
    // Through the service, or here when there is none.
    bool ServiceSetWindowPos(HWND window, int x, int y, int width, int height, UINT flags);
    bool ServiceSetWindowPlacement(HWND window, const WINDOWPLACEMENT& placement);
    // Keeps the size; straight here when the service fails.
    bool MoveWindowTo(HWND window, int x, int y);

    IDisplay* displays_;
    IDesktopPartition* partition_;
    ILumiraService* service_;
    std::shared_ptr<PartitionMgr> partitionMgr_;
    std::shared_ptr<IDPMenuBar> menuBar_;
    std::shared_ptr<ISendToPanel> sendToPanel_;
    std::map<HWND, SnappedWindow> snapped_;
    std::map<std::uint32_t, std::vector<std::string>> displayLabels_;
};

} // namespace Lumira
