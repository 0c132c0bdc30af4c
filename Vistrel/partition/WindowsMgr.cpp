/*
 * Puts windows into partition cells and remembers what was put where. A packed cell is turned into
 * a rectangle, and SnapWindow either just moves the window or passes it to ResizePath; success
 * ends in Record, which fills snapped_. Later calls replay those records, drop those whose window
 * has moved, or rewrite them when displays are renumbered. That rewriting relies on displayLabels_
 * still describing the old numbering. Drops on the panel are posted as messages and not carried
 * out on the spot.
 */
#include "Vistrel/partition/WindowsMgr.h"

#include "Platform/core/Clock.h"
#include "Platform/desktop/DpiAwareness.h"
#include "Platform/desktop/Menus.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/Monitors.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowMessages.h"
#include "Platform/modules/ModuleLoader.h"
#include "Vistrel/core/features/IDesktopPartition.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/features/ILumiraService.h"
#include "Vistrel/partition/dispatch/PartitionMessageQueue.h"
#include "Vistrel/partition/dispatch/PartitionMessages.h"
#include "Vistrel/partition/layout/PartitionCell.h"
#include "Vistrel/partition/PartitionFeatures.h"
#include "Vistrel/partition/PartitionMgr.h"
#include "Vistrel/partition/WindowChecks.h"
#include "Vistrel/partition/windows/DPMenuBar.h"
#include "Vistrel/partition/windows/IDPMenuBar.h"
#include "Vistrel/partition/windows/ISendToPanel.h"
#include "Vistrel/partition/windows/SendToPanel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace Lumira {

namespace {

constexpr std::size_t kTitleBufferChars = 200;
constexpr std::size_t kTitleLimit = 499;
constexpr int kPanelGapX = 12;
constexpr int kPanelGapY = 3;
constexpr std::string_view kPictureInPictureClass = "lumiragl_pipWndClass";

using GetDpiForMonitorFn = HRESULT (*)(HMONITOR, int, UINT*, UINT*);

DWORD StyleOf(HWND window)
{
    return static_cast<DWORD>(Platform::GetWindowLongPtr(window, GWL_STYLE));
}

DWORD ExStyleOf(HWND window)
{
    return static_cast<DWORD>(Platform::GetWindowLongPtr(window, GWL_EXSTYLE));
}

bool HasMaximizeBox(HWND window)
{
    return (StyleOf(window) & WS_MAXIMIZEBOX) != 0;
}

// Office's special children move through their top-level ancestor.
HWND WindowToPlace(HWND window)
{
    // Only a special child is replaced; a top-level window or an ordinary child is returned as it
    // came.
    if ((StyleOf(window) & WS_CHILD) == 0 || !WindowChecks::IsSpecialChildWindow(window)) {
        return window;
    }
    HWND top = window;
    // A parent chain that loops must not hold the message thread.
    for (int depth = 0; depth < 64; ++depth) {
        HWND parent = Platform::GetParent(top);
        if (parent == nullptr) {
            break;
        }
        top = parent;
    }
    return top;
}

// Equal edges count as set, so an all-zero rectangle is set too. Only an inverted one, with right
// below left or bottom below top, means none.
bool IsSet(const RECT& rect)
{
    return rect.right >= rect.left && rect.bottom >= rect.top;
}

LONG Width(const RECT& rect) { return rect.right - rect.left; }
LONG Height(const RECT& rect) { return rect.bottom - rect.top; }

// A fraction of a length, truncated; none for a fraction that is no number
// or leaves the coordinate range.
std::optional<LONG> FractionOf(float fraction, LONG length)
{
    const float value = fraction * static_cast<float>(length);
    // Half the integer range leaves room to add a work-area offset afterwards. A fraction of 0.5
    // on a length of 1921 gives 960.
    if (!std::isfinite(value) || std::fabs(value) > static_cast<float>(std::numeric_limits<int>::max() / 2)) {
        return std::nullopt;
    }
    return static_cast<LONG>(value);
}

// The effective DPI of a monitor, when the system can tell it.
std::optional<std::pair<UINT, UINT>> MonitorDpi(HMONITOR monitor)
{
    // ResizePath looks monitors up without a default, so null arrives here for a rectangle or
    // window that is on no monitor.
    if (monitor == nullptr) {
        return std::nullopt;
    }
    HMODULE shcore = Platform::LoadLibrary("Shcore.dll", Platform::LoadScope::SystemFolder);
    if (shcore == nullptr) {
        return std::nullopt;
    }
    auto getDpi = reinterpret_cast<GetDpiForMonitorFn>(Platform::GetProcAddress(shcore, "GetDpiForMonitor"));
    std::optional<std::pair<UINT, UINT>> result;
    UINT x = 0;
    UINT y = 0;
    if (getDpi != nullptr && getDpi(monitor, Platform::MDT_EFFECTIVE_DPI, &x, &y) == 0) {
        result = std::pair{x, y};
    }
    Platform::FreeLibrary(shcore);
    return result;
}

// Widens a handle to the 64-bit field of a queued message.
std::uint64_t BitsOf(HWND window)
{
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(window));
}

} // namespace

// Parts passed in take the place of the standard menu bar and panel; an empty one is filled with
// the default. The menu bar is started before the partition manager is made current, and the panel
// is drawn last, after every screen's layout has been applied.
WindowsMgr::WindowsMgr(IDisplay* displays, IDesktopPartition* partition, ILumiraService* service, Parts parts)
    : displays_(displays),
      partition_(partition),
      service_(service),
      partitionMgr_(std::make_shared<PartitionMgr>(displays, partition)),
      menuBar_(std::move(parts.menuBar)),
      sendToPanel_(parts.sendToPanel ? std::move(parts.sendToPanel)
                                     : std::make_shared<Lumira::SendToPanel>(displays, partition))
{
    if (!menuBar_) {
        menuBar_ = std::make_shared<DPMenuBar>(partition);
    }
    if (menuBar_) {
        menuBar_->Start();
    }
    SetCurrentPartitionManager(partitionMgr_);
    partitionMgr_->RefreshDisplayAreas();
    std::vector<DisplayInfo> screens;
    if (displays_ != nullptr && displays_->GetScreens(screens)) {
        for (const DisplayInfo& screen : screens) {
            // Layouts and cells go by the screen number, not by the display id, so the id is
            // translated first.
            const std::uint32_t index = displays_->GetScreenNumber(screen.displayId);
            (void)partitionMgr_->ApplyLayout(index, GetLayoutType(index), 0);
        }
    }
    // Taken while the numbering is current, so that RemapSnappedDisplays can later recognise the
    // same displays under new numbers.
    RebuildDisplayLabels();
    if (sendToPanel_) {
        sendToPanel_->Rebuild();
        sendToPanel_->Redraw();
    }
}

WindowsMgr::~WindowsMgr()
{
    // Normally the dispatcher has cleared it already.
    ClearCurrentPartitionManager(partitionMgr_.get());
}

int WindowsMgr::GetLayoutType(std::uint32_t display)
{
    return partition_ != nullptr ? partition_->GetLayoutType(display) : -1;
}

bool WindowsMgr::HasFeature(std::uint32_t bit)
{
    return partition_ != nullptr && (partition_->GetFeatureFlags() & bit) != 0;
}

bool WindowsMgr::EnumerateTopWindows(std::map<HWND, std::string>& windows)
{
    std::vector<HWND> collected;
    (void)Platform::EnumWindows(
        [&collected](HWND window, LPARAM) {
            // Hung windows are left out before any message is sent to them.
            if (!Platform::IsWindowVisible(window) || Platform::IsHungAppWindow(window)) {
                return TRUE;
            }
            // A window too slow to tell its title would hold the menu.
            char buffer[kTitleBufferChars] = {};
            DWORD_PTR answer = 0;
            // The text received here is thrown away. The send only tests whether the window
            // answers within the limit; the title is read again below.
            if (Platform::SendMessageTimeout(window, WM_GETTEXT, kTitleBufferChars, reinterpret_cast<LPARAM>(buffer),
                                             SMTO_BLOCK, TitleAnswerMs, &answer) != 0) {
                collected.push_back(window);
            }
            return TRUE;
        },
        0);
    // A window met twice is asked only once for its title and whether it can be snapped. The
    // enumeration order is lost, but the result map is ordered by handle anyway.
    std::sort(collected.begin(), collected.end());
    collected.erase(std::unique(collected.begin(), collected.end()), collected.end());
    for (HWND window : collected) {
        std::string title = Platform::GetWindowText(window);
        if (title.size() > kTitleLimit) {
            title.resize(kTitleLimit);
        }
        // Untitled windows are dropped, and without a partition plug-in nothing is listed, though
        // the call still returns true.
        if (!title.empty() && partition_ != nullptr && partition_->IsSnappableWindow(window)) {
            windows.emplace(window, std::move(title));
        }
    }
    return true;
}

RECT WindowsMgr::WorkAreaOf(std::uint32_t display) const
{
    if (std::optional<DisplayArea> area = partitionMgr_->DisplayAreaOf(display)) {
        return area->workArea;
    }
    // An unknown display gives an all-zero rectangle, whose width and height of 0 turn every
    // finite fraction of it into 0.
    return RECT{0, 0, 0, 0};
}

std::optional<RECT> WindowsMgr::CellRect(std::uint32_t packedCell) const
{
    std::optional<PartitionCell> cell = partitionMgr_->FindCell(packedCell);
    // A cell whose key is 0 counts as no cell, just like one that is not found.
    if (!cell || cell->key == 0) {
        return std::nullopt;
    }
    RECT rect = cell->rect;
    // The span narrows the cell to one of its parts: the left half of a cell from 0 to 1000 is 0
    // to 500. Span 0 means the whole cell.
    if (PackedSpan(packedCell) != 0) {
        (void)WindowChecks::SplitRect(static_cast<int>(PackedSpan(packedCell)), rect);
    }
    return rect;
}

bool WindowsMgr::ServiceSetWindowPos(HWND window, int x, int y, int width, int height, UINT flags)
{
    // With a service its answer is final; the direct call is used only when there is none.
    if (service_ != nullptr) {
        return service_->SetWindowPos(window, nullptr, x, y, width, height, flags);
    }
    return Platform::SetWindowPos(window, nullptr, x, y, width, height, flags) != FALSE;
}

bool WindowsMgr::ServiceSetWindowPlacement(HWND window, const WINDOWPLACEMENT& placement)
{
    if (service_ != nullptr) {
        return service_->SetWindowPlacement(window, placement);
    }
    return Platform::SetWindowPlacement(window, &placement) != FALSE;
}

bool WindowsMgr::MoveWindowTo(HWND window, int x, int y)
{
    // The size arguments are ignored because of SWP_NOSIZE. If the first attempt fails, the window
    // is moved directly, without the service.
    constexpr UINT flags = SWP_NOSIZE | SWP_NOZORDER;
    return ServiceSetWindowPos(window, x, y, 0, 0, flags) ||
           Platform::SetWindowPos(window, nullptr, x, y, 0, 0, flags) != FALSE;
}

void WindowsMgr::Record(SnappedWindow record)
{
    // Compared at the end of a drag: where the window really went.
    RECT placed{};
    if (Platform::GetWindowRect(record.window, &placed)) {
        record.placedRect = placed;
    }
    // One record for each window: a new snap replaces the old record.
    snapped_[record.window] = record;
}

void WindowsMgr::SnapWindow(HWND window, std::uint32_t packedCell, RECT target, bool maximize)
{
    window = WindowToPlace(window);
    WINDOWPLACEMENT placement;
    // Without a placement there is no rectangle to restore later, so the window is left untouched.
    if (!Platform::GetWindowPlacement(window, &placement)) {
        return;
    }
    SnappedWindow record;
    record.window = window;
    record.cell = packedCell;
    record.layoutType = GetLayoutType(PackedDisplay(packedCell));
    record.restoreRect = placement.rcNormalPosition;
    // A window that goes from one cell to another keeps the rectangle it had before the first. An
    // all-zero one counts as missing and is replaced.
    if (auto found = snapped_.find(window); found != snapped_.end() && found->second.restoreRect != RECT{}) {
        record.restoreRect = found->second.restoreRect;
    }

    // The window keeps its size and is centred in the cell: 600 wide in a 1000 wide cell, it
    // starts 200 from the left. If it is larger than the cell it starts at the cell's edge. The
    // wish to maximize has no effect here.
    if (HasFeature(PartitionFeature::KeepWindowSize)) {
        RECT current{};
        (void)Platform::GetWindowRect(window, &current);
        LONG x = target.left;
        LONG y = target.top;
        if (Width(target) > Width(current)) {
            x += (Width(target) - Width(current)) / 2;
        }
        if (Height(target) > Height(current)) {
            y += (Height(target) - Height(current)) / 2;
        }
        if (MoveWindowTo(window, x, y)) {
            Record(record);
        }
        return;
    }
    if (!HasMaximizeBox(window)) {
        // Not resizable: it keeps its size at the cell's top-left corner.
        if (MoveWindowTo(window, target.left, target.top)) {
            Record(record);
        }
        return;
    }
    ResizePath(window, placement, record, target, maximize);
}

void WindowsMgr::ResizePath(HWND window, WINDOWPLACEMENT placement, const SnappedWindow& record, RECT target,
                            bool maximize)
{
    // Keeps the cell in screen coordinates for the monitor lookup and the direct moves, because
    // the target is converted and corrected below.
    const RECT raw = target;
    // Placement rectangles are in workspace coordinates, a tool window's in screen ones.
    if ((ExStyleOf(window) & WS_EX_TOOLWINDOW) == 0) {
        partitionMgr_->ToWorkspace(target);
    }
    const RECT workArea = WorkAreaOf(PackedDisplay(record.cell));
    WindowChecks::FitWindowRect(window, target, workArea, partition_ != nullptr ? partition_->GetFeatureFlags() : 0);
    // Comes after the fit, which would otherwise pull the overhanging border back inside the work
    // area.
    WindowChecks::ExtendForInvisibleFrame(window, target, workArea);
    const bool minimized = Platform::IsIconic(window) != FALSE;
    // A window already at this place is not placed again. This returns before Record, so an
    // earlier record stays as it was.
    if (target == placement.rcNormalPosition && !minimized) {
        return;
    }
    WindowChecks::ScaleRectForUnawareProcess(window, target);

    placement.rcNormalPosition = target;
    placement.showCmd = SW_RESTORE;
    if (maximize) {
        // A minimised window stays minimised, and this flag makes it open maximised when the user
        // restores it.
        placement.flags = WPF_RESTORETOMAXIMIZED;
        placement.showCmd = minimized ? SW_SHOWMINIMIZED : SW_SHOWMAXIMIZED;
    }
    if (placement.showCmd != SW_SHOWMAXIMIZED) {
        // Onto a display of another DPI first, so that the final placement is
        // made at the DPI the window will have there.
        const auto targetDpi = MonitorDpi(Platform::MonitorFromRect(&raw, Platform::MONITOR_DEFAULTTONULL));
        const auto windowDpi = MonitorDpi(Platform::MonitorFromWindow(window, Platform::MONITOR_DEFAULTTONULL));
        // Both values must be known. For a target or window on no monitor the move ahead is
        // skipped and the placement is made directly.
        if (targetDpi && windowDpi && *targetDpi != *windowDpi) {
            (void)ServiceSetWindowPos(window, raw.left, raw.top, Width(raw), Height(raw), SWP_NOZORDER);
            Platform::GetClock().SleepFor(Platform::Milliseconds(DpiSettleMs));
        }
    }
    // The result of this first call decides about the record; that of the repetition is ignored.
    const bool placed = ServiceSetWindowPlacement(window, placement);
    // Some windows take a placement across displays only the second time.
    (void)ServiceSetWindowPlacement(window, placement);
    WINDOWPLACEMENT after;
    // The right and bottom edges show a refused size, as the window keeps its own width or height
    // there.
    if (Platform::GetWindowPlacement(window, &after) &&
        (after.rcNormalPosition.right != target.right || after.rcNormalPosition.bottom != target.bottom)) {
        // It refused the size: at least the cell's place.
        (void)ServiceSetWindowPos(window, raw.left, raw.top, Width(raw), Height(raw), SWP_NOZORDER);
    }
    // Recorded also after the fallback move above, since Record reads the window's real rectangle
    // at this moment.
    if (placed) {
        Record(record);
    }
}

void WindowsMgr::SnapToCell(HWND window, std::uint32_t packedCell, bool maximize)
{
    // Taken before the layout is changed below, because the packed cell names a cell of the layout
    // in force now.
    const std::optional<RECT> rect = CellRect(packedCell);
    if (!rect) {
        return;
    }
    const std::uint32_t span = PackedSpan(packedCell);
    // Without the feature the window still goes into the part of the cell, but the layout stays as
    // it is and the record keeps the span.
    if (span == 0 || !HasFeature(PartitionFeature::SpanCells)) {
        SnapWindow(window, packedCell, *rect, maximize);
        return;
    }
    // The part becomes a cell of its own, in a finer built-in layout or a new custom grid.
    const std::uint32_t display = PackedDisplay(packedCell);
    const std::uint32_t number = PackedCellNumber(packedCell);
    const std::int32_t promoted = partitionMgr_->PromoteDropToLayout(display, number, span);
    // -1 means that no built-in layout took the part, and only then is a custom grid made.
    const std::uint32_t cell = promoted != -1 ? static_cast<std::uint32_t>(promoted)
                                              : partitionMgr_->SplitZoneToCustomGrid(display, number, span);
    // Runs after the layout change, so the record stores the new layout type; with the old one
    // ResnapAll would skip this window.
    SnapWindow(window, cell, *rect, maximize);
    if (sendToPanel_) {
        sendToPanel_->UpdateScreenSlot(PackedDisplay(cell), GetLayoutType(PackedDisplay(cell)));
    }
}

// Places a window at fractions of a display's work area without tying it to a cell: no record is
// written, so a later ResnapAll does not bring it back here.
bool WindowsMgr::PlaceAtFraction(HWND window, const FractionRect& where)
{
    const RECT work = WorkAreaOf(static_cast<std::uint32_t>(where.display));
    const auto x = FractionOf(where.x, Width(work));
    const auto y = FractionOf(where.y, Height(work));
    if (!x || !y) {
        return false;
    }
    if (HasMaximizeBox(window) && !HasFeature(PartitionFeature::KeepWindowSize)) {
        window = WindowToPlace(window);
        WINDOWPLACEMENT placement;
        if (!Platform::GetWindowPlacement(window, &placement)) {
            return false;
        }
        const auto width = FractionOf(where.width, Width(work));
        const auto height = FractionOf(where.height, Height(work));
        if (!width || !height) {
            return false;
        }
        // On a work area from 0 to 1920, an x of 0.25 and a width of 0.5 give a left edge of 480
        // and a right edge of 1440.
        RECT rect{work.left + *x, work.top + *y, 0, 0};
        rect.right = rect.left + *width;
        rect.bottom = rect.top + *height;
        WindowChecks::FitWindowRect(window, rect, work, partition_ != nullptr ? partition_->GetFeatureFlags() : 0);
        DisplayArea area;
        // A window placement needs workspace coordinates. The display is found by the centre of
        // the fitted rectangle; if none lies there, the screen coordinates are used as they are.
        if (partitionMgr_->FindDisplayAt((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2, area)) {
            rect.left -= area.offsetX;
            rect.right -= area.offsetX;
            rect.top -= area.offsetY;
            rect.bottom -= area.offsetY;
        }
        placement.rcNormalPosition = rect;
        placement.showCmd = SW_RESTORE;
        return ServiceSetWindowPlacement(window, placement);
    }
    LONG x0 = work.left + *x;
    LONG y0 = work.top + *y;
    // This feature overrides the fractions: the window is centred in the work area at its own
    // size. A 2120 wide window on 1920 starts 100 to the left of the area.
    if (HasFeature(PartitionFeature::KeepWindowSize)) {
        RECT current{};
        (void)Platform::GetWindowRect(window, &current);
        x0 = work.left + (Width(work) - Width(current)) / 2;
        y0 = work.top + (Height(work) - Height(current)) / 2;
    }
    return MoveWindowTo(window, x0, y0);
}

void WindowsMgr::SnapToNewCell(HWND window, const FractionRect& where)
{
    const auto display = static_cast<std::uint32_t>(where.display);
    const std::uint32_t cell =
        partitionMgr_->PlaceWindowInCustomGrid(display, where.x, where.y, where.width, where.height);
    // Read after the grid call, so that a type changed by it is the one shown in the panel,
    // stored, and then recorded by the snap.
    const int layout = GetLayoutType(display);
    if (sendToPanel_) {
        sendToPanel_->UpdateScreenSlot(display, layout);
    }
    if (partition_ != nullptr) {
        (void)partition_->StoreLayoutType(display, layout);
    }
    SnapToCell(window, cell, false);
    if (sendToPanel_) {
        sendToPanel_->Show(false);
    }
}

void WindowsMgr::ResnapAll(int display)
{
    // Snapping writes the records; walk a copy.
    const std::map<HWND, SnappedWindow> records = snapped_;
    for (const auto& [window, record] : records) {
        const std::uint32_t recordDisplay = PackedDisplay(record.cell);
        // Display 0 stands for all displays. A record with cell 0 names no cell and is passed
        // over.
        if (record.cell == 0 || (display != 0 && recordDisplay != static_cast<std::uint32_t>(display))) {
            continue;
        }
        if (GetLayoutType(recordDisplay) != record.layoutType) {
            continue; // the display has another layout now: left alone
        }
        if (std::optional<RECT> rect = CellRect(record.cell)) {
            // A minimised window is passed as one to maximize too, because ResizePath would
            // otherwise restore it to the screen.
            SnapWindow(window, record.cell, *rect, Platform::IsZoomed(window) || Platform::IsIconic(window));
        }
    }
}

void WindowsMgr::ForgetIfMoved(HWND window)
{
    window = WindowToPlace(window);
    const auto found = snapped_.find(window);
    if (found == snapped_.end()) {
        return;
    }
    RECT now{};
    // Kept only while the window is where the snap put it, in a cell still there.
    if (CellRect(found->second.cell) && Platform::GetWindowRect(window, &now) &&
        now == found->second.placedRect) {
        return;
    }
    snapped_.erase(found);
}

std::optional<RECT> WindowsMgr::RestoreRectOf(HWND window) const
{
    // The search goes through the same ancestor step as the snap, so a special child finds the
    // record kept under its top-level window.
    const auto found = snapped_.find(WindowToPlace(window));
    if (found == snapped_.end()) {
        return std::nullopt;
    }
    return found->second.restoreRect;
}

void WindowsMgr::RebuildDisplayLabels()
{
    displayLabels_.clear();
    std::vector<DisplayInfo> screens;
    if (displays_ == nullptr || !displays_->GetScreens(screens)) {
        return;
    }
    for (const DisplayInfo& screen : screens) {
        const std::uint32_t index = displays_->GetScreenNumber(screen.displayId);
        std::vector<std::string> labels;
        std::string label;
        // A cloned screen keeps a label for each readable member, so it can be found again when
        // only one of its displays is still attached.
        if (screen.inCloneGroup && !screen.cloneMembers.empty()) {
            for (std::uint32_t member : screen.cloneMembers) {
                DisplayInfo record;
                if (displays_->GetDisplayInfo(member, record)) {
                    labels.push_back(displays_->GetDisplayUid(record, label));
                }
            }
        } else {
            labels.push_back(displays_->GetDisplayUid(screen, label));
        }
        displayLabels_.emplace(index, std::move(labels));
    }
}

// Carries the records over to a new screen numbering by matching display labels. It must run
// before RebuildDisplayLabels, which would overwrite the old numbers it looks up here.
void WindowsMgr::RemapSnappedDisplays()
{
    std::vector<DisplayInfo> attached;
    if (displays_ != nullptr) {
        (void)displays_->GetActiveDisplays(attached);
    }
    std::vector<std::string> attachedLabels;
    for (const DisplayInfo& record : attached) {
        std::string label;
        // One label for each attached display, at the same index as in `attached`; the search
        // below depends on that pairing.
        attachedLabels.push_back(displays_->GetDisplayUid(record, label));
    }
    std::map<HWND, SnappedWindow> remapped;
    for (const auto& [window, record] : snapped_) {
        std::uint32_t index = 0;
        // The record still holds the old number, and the labels saved under it tell which displays
        // that was.
        if (const auto labels = displayLabels_.find(PackedDisplay(record.cell)); labels != displayLabels_.end()) {
            for (const std::string& label : labels->second) {
                // 0 means not found yet. The first label that leads to a screen number ends the
                // search, so in a clone group the earliest member still attached decides.
                for (std::size_t i = 0; i < attached.size() && index == 0; ++i) {
                    if (attachedLabels[i] == label) {
                        index = displays_->GetScreenNumber(attached[i].displayId);
                    }
                }
                if (index != 0) {
                    break;
                }
            }
        }
        if (index == 0) {
            continue; // its display is gone
        }
        SnappedWindow moved = record;
        // Only the display part changes: a window in cell 3 of display 2, whose label now belongs
        // to screen 1, moves to cell 3 of display 1. The layout type is kept, so ResnapAll
        // compares it with the new display's layout.
        moved.cell = PackCell(PackedSpan(record.cell), index, PackedCellNumber(record.cell));
        remapped.emplace(window, moved);
    }
    snapped_ = std::move(remapped);
}

void WindowsMgr::DropOnPanel(HWND)
{
    if (!sendToPanel_) {
        return; // nothing was dragged over a panel
    }
    // The drop state and the dragged window are read first, because both are cleared at the end.
    const PanelDropState state = sendToPanel_->DropState();
    HWND dragged = sendToPanel_->DraggedWindow();
    // A drop rectangle asks for a new cell, a frame rectangle for a free placement; with neither,
    // the panel itself handles the drop at the cursor. If both are set, the new cell wins.
    if (IsSet(state.dropRect)) {
        // The fractions live on the heap because the message is handled later; ReleaseToMessage
        // takes over their ownership for the journey.
        auto record = std::make_unique<FractionRect>(sendToPanel_->ZoneFraction(state.screen, state.dropRect));
        PartitionMessageQueue::Post({DP_MSG_SNAP_TO_NEW_CELL, BitsOf(dragged), ReleaseToMessage(std::move(record)), 0});
    } else if (!IsSet(state.frameDropRect)) {
        POINT cursor{};
        (void)Platform::GetCursorPos(&cursor);
        sendToPanel_->Drop(cursor);
    } else {
        auto record = std::make_unique<FractionRect>(sendToPanel_->ZoneFraction(state.screen, state.frameDropRect));
        PartitionMessageQueue::Post(
            {DP_MSG_PLACE_AT_FRACTION, BitsOf(dragged), ReleaseToMessage(std::move(record)), 0});
    }
    // Cleared so that the next drag does not start with this drop's rectangles or window.
    sendToPanel_->ResetDropState();
    sendToPanel_->SetDraggedWindow(nullptr);
    PartitionMessageQueue::Post({DP_MSG_PREVIEW_CELL, 0, 0, 0});
    if (HWND panel = sendToPanel_->PanelWindow()) {
        (void)Platform::ShowWindow(panel, SW_HIDE);
    }
}

void WindowsMgr::ShowSendToPanel(bool show, HWND window)
{
    if (!sendToPanel_) {
        return;
    }
    if (show) {
        // The panel is built again only for another window than the last one. The message is sent,
        // not posted, so it has been handled before the panel is measured below.
        if (window != sendToPanel_->DraggedWindow()) {
            HWND button = menuBar_ ? menuBar_->Window() : nullptr;
            (void)Platform::SendMessage(sendToPanel_->MessageWindow(), ISendToPanel::BuildPanelMessage,
                                        static_cast<WPARAM>(BitsOf(button)), 0);
        }
        POINT cursor{};
        (void)Platform::GetCursorPos(&cursor);
        if (HasFeature(PartitionFeature::PanelOverWorkArea)) {
            sendToPanel_->PlaceOverWorkArea(cursor);
        } else if (HWND panel = sendToPanel_->PanelWindow()) {
            RECT panelRect{};
            (void)Platform::GetWindowRect(panel, &panelRect);
            const LONG w = Width(panelRect);
            const LONG h = Height(panelRect);
            RECT targetRect{};
            (void)Platform::GetWindowRect(window, &targetRect);
            // The panel goes to the upper left of the cursor: 300 by 200 with the cursor at 1000,
            // 800, it starts at 688, 597.
            LONG y = cursor.y - h - kPanelGapY;
            if (Platform::GetClassName(window) == kPictureInPictureClass) {
                y = cursor.y + kPanelGapY;
            } else if (targetRect.top < h) {
                y = cursor.y - h / 2;
            }
            (void)Platform::SetWindowPos(panel, HWND_TOPMOST, cursor.x - w - kPanelGapX, y, w, h, 0);
        }
        sendToPanel_->SetDraggedWindow(window);
    }
    // Hiding leaves the dragged window stored, so a new show for the same window does not build
    // the panel again.
    sendToPanel_->Show(show);
}

void WindowsMgr::ActivateWindow(HWND window)
{
    // Windows may refuse to bring a window to the front; such a refusal and a minimised window
    // both go on to the service.
    if (!Platform::IsIconic(window) && Platform::SetForegroundWindow(window)) {
        return;
    }
    if (service_ != nullptr) {
        (void)service_->RestoreWindow(window);
    } else if (Platform::IsIconic(window)) {
        (void)Platform::OpenIcon(window);
    }
}

std::shared_ptr<ISendToPanel> WindowsMgr::SendToPanel() const
{
    return sendToPanel_;
}

std::shared_ptr<IPartitionManager> WindowsMgr::PartitionManager() const
{
    return partitionMgr_;
}

// Returns copies in handle order, so a caller may snap or forget windows while walking the list.
std::vector<SnappedWindow> WindowsMgr::Snapped() const
{
    std::vector<SnappedWindow> records;
    for (const auto& entry : snapped_) {
        records.push_back(entry.second);
    }
    return records;
}

std::map<std::uint32_t, std::vector<std::string>> WindowsMgr::DisplayLabels() const
{
    return displayLabels_;
}

} // namespace Lumira
