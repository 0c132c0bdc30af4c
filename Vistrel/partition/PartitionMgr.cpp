/*
 * Turns the screens' modes and layout types into pixel rectangles, and moves the grid, preview and
 * toolbar windows to match them. RefreshDisplayAreas has to run first, because ApplyLayout refuses
 * displays beyond the recorded areas and the previews and grid windows take their work areas from
 * them. ApplyLayout then fills the per-display cell maps through BuildCells, and the look-ups and
 * PreviewCell read them. The lock is not recursive, so it is released before another method that
 * takes it is called. Showing a window goes through EnsureOverlayWindows, which has the windows
 * made on the plug-in's window thread and can give null. OpenGrids sets the customising flag and
 * CloseGrids clears it.
 */
#include "Vistrel/partition/PartitionMgr.h"

#include "Vistrel/partition/DPCustomGrid.h"
#include "Vistrel/partition/layout/CellGeometry.h"
#include "Vistrel/partition/layout/LayoutCells.h"
#include "Vistrel/partition/layout/LayoutTypes.h"
#include "Vistrel/partition/layout/MonitorWorkArea.h"
#include "Vistrel/partition/layout/RectMath.h"
#include "Vistrel/partition/PartitionFeatures.h"
#include "Vistrel/partition/WindowChecks.h"
#include "Vistrel/partition/windows/CustomGridEditor.h"
#include "Vistrel/partition/windows/DPMainWindow.h"
#include "Vistrel/partition/windows/DPSCToolBar.h"
#include "Vistrel/partition/windows/PartitionOverlayWindows.h"

#include "Vistrel/core/containers/DisplayInfo.h"
#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/features/IDesktopPartition.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/jobs/ActionJob.h"
#include "Vistrel/core/jobs/Delegate.h"
#include "Vistrel/core/system/WindowsVersion.h"
#include "Vistrel/core/threads/ILumiraThread.h"
#include "Vistrel/core/threads/IWorkToken.h"

#include "Platform/core/Text.h"
#include "Platform/desktop/Cursors.h"
#include "Platform/desktop/Menus.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/Monitors.h"
#include "Platform/desktop/RectMath.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowPosition.h"
#include "Platform/display/DisplaySettings.h"

#include <string_view>

namespace Lumira {

namespace {

// Without SWP_NOZORDER the insert-after window passed to ShowPreviewAt takes effect, and
// SWP_NOACTIVATE leaves the focus where it is while the preview appears.
constexpr std::uint32_t PreviewShowFlags = SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_DEFERERASE;
// No SWP_NOMOVE or SWP_NOSIZE here, so a hidden window also loses its rectangle; whoever shows it
// again must pass position and size in full.
constexpr std::uint32_t HideFlags = SWP_HIDEWINDOW | SWP_NOZORDER;

// Guards every index into cells_ by display number. Display 0 fails it too, since 0 means all
// displays in some calls and never owns cells.
bool HasCells(std::uint32_t display) { return display >= 1 && display <= MaxCellDisplay; }

// The plug-in as the source of a display's fraction layouts.
class PartitionRects : public ILayoutRectsSource {
public:
    // Keeps only a reference, so it must not outlive the plug-in; BuildCells makes one on the
    // stack for a single CellsForLayout call.
    explicit PartitionRects(IDesktopPartition& partition) : partition_(partition) {}
    bool GetTemplateRects(std::uint32_t display, DPRects& rects, std::int32_t templateIndex) override
    {
        return partition_.GetTemplateRects(display, rects, templateIndex);
    }
    bool GetDefaultGrid(std::uint32_t display, DPRects& rects) override
    {
        return partition_.GetDefaultGrid(display, rects);
    }

private:
    IDesktopPartition& partition_;
};

// Null is accepted, so callers can pass an overlay window that has not been made yet.
void HideWindow(HWND window)
{
    if (window != nullptr) {
        (void)Platform::SetWindowPos(window, nullptr, 0, 0, 0, 0, HideFlags);
    }
}

// The window's own size centred in the work area.
RECT CentredOwnSize(HWND window, const RECT& work)
{
    RECT own{};
    (void)Platform::GetWindowRect(window, &own);
    // An 800 x 600 window in a work area of 0,0 to 1920,1040 gives left (1920 - 800) / 2 = 560 and
    // top (1040 - 600) / 2 = 220. A window larger than the work area makes the difference negative
    // and reaches past both sides equally: 2120 wide gives left -100.
    const LONG width = own.right - own.left;
    const LONG height = own.bottom - own.top;
    const LONG left = work.left + ((work.right - work.left) - width) / 2;
    const LONG top = work.top + ((work.bottom - work.top) - height) / 2;
    return {left, top, left + width, top + height};
}

} // namespace

PartitionMgr::PartitionMgr(IDisplay* displays, IDesktopPartition* partition)
    : displays_(displays), partition_(partition)
{
    // While customising, the grid windows hand their messages to the grid editor.
    PartitionOverlay::SetGridEditorProcedure(CustomGridEditorProc);
}

PartitionMgr::~PartitionMgr()
{
    std::lock_guard lock(lock_);
    areas_.clear();
    for (CellMap& map : cells_) {
        map.clear();
    }
}

// Without a plug-in the word is 0, which reads as every optional behaviour switched off.
std::uint32_t PartitionMgr::FeatureFlags() const { return partition_ ? partition_->GetFeatureFlags() : 0; }

// Areas.

void PartitionMgr::RefreshDisplayAreas()
{
    std::vector<DisplayInfo> screens;
    // A failed listing counts as no screens, and the areas from the previous refresh are then
    // replaced by an empty map.
    if (displays_ == nullptr || !displays_->GetScreens(screens)) {
        screens.clear();
    }
    std::map<std::uint32_t, DisplayArea> fresh;
    for (const DisplayInfo& screen : screens) {
        Platform::DEVMODEW mode;
        const std::u16string device = Platform::Utf8ToUtf16(screen.adapterDeviceName);
        // A screen without a current mode gets no area but still counts in listedDisplays_, so
        // ListedDisplays can be larger than AreaCount.
        if (!Platform::EnumDisplaySettingsW(device.c_str(), Platform::ENUM_CURRENT_SETTINGS, &mode)) {
            continue;
        }
        DisplayArea area;
        area.display = {mode.dmPosition.x, mode.dmPosition.y,
                        mode.dmPosition.x + static_cast<LONG>(mode.dmPelsWidth),
                        mode.dmPosition.y + static_cast<LONG>(mode.dmPelsHeight)};
        // The whole display stands in as the work area when the queries below fail.
        area.workArea = area.display;
        // SPI_GETWORKAREA reports the primary monitor only, so the other screens are found through
        // the monitor at their top-left corner. MONITOR_DEFAULTTONULL keeps a point on no monitor
        // from picking up a different screen's work area.
        if (screen.primary) {
            RECT work{};
            if (Platform::SystemParametersInfo(Platform::SPI_GETWORKAREA, 0, &work, 0)) {
                area.workArea = work;
            }
        } else if (HMONITOR monitor = Platform::MonitorFromPoint({area.display.left, area.display.top},
                                                                 Platform::MONITOR_DEFAULTTONULL)) {
            Platform::MONITORINFOEXA info;
            if (Platform::GetMonitorInfoA(monitor, &info)) {
                area.workArea = info.rcWork;
            }
        }
        // A 60-pixel taskbar on the left gives offsetX 60, while one at the bottom or right gives
        // 0 because the corner does not move. ToWorkspace subtracts these offsets.
        area.offsetX = area.workArea.left - area.display.left;
        area.offsetY = area.workArea.top - area.display.top;
        const std::uint32_t index = displays_->GetScreenNumber(screen.displayId);
        area.index = static_cast<std::int32_t>(index);
        fresh[index] = area;
    }
    // The new map is built without the lock, since it needs slow system calls, and swapped in
    // whole, so a reader sees either the old set or the new one.
    std::lock_guard lock(lock_);
    areas_ = std::move(fresh);
    listedDisplays_ = static_cast<std::uint32_t>(screens.size());
}

std::vector<std::uint32_t> PartitionMgr::DisplayIndexes() const
{
    std::lock_guard lock(lock_);
    std::vector<std::uint32_t> indexes;
    // The map is ordered by key, so the indexes come out ascending.
    for (const auto& entry : areas_) {
        indexes.push_back(entry.first);
    }
    return indexes;
}

std::uint32_t PartitionMgr::ListedDisplays() const
{
    std::lock_guard lock(lock_);
    return listedDisplays_;
}

std::size_t PartitionMgr::AreaCount() const
{
    std::lock_guard lock(lock_);
    return areas_.size();
}

std::optional<DisplayArea> PartitionMgr::DisplayAreaOf(std::uint32_t index) const
{
    // Returned by value, so the caller's area stays usable after a refresh replaces the map.
    std::lock_guard lock(lock_);
    const auto found = areas_.find(index);
    if (found == areas_.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::map<std::uint32_t, DisplayArea> PartitionMgr::AreasSnapshot() const
{
    std::lock_guard lock(lock_);
    return areas_;
}

RECT PartitionMgr::WorkAreaOf(std::uint32_t display) const
{
    // An unknown display gives an all-zero rectangle, not an error; callers that must tell the two
    // apart use DisplayAreaOf.
    const std::optional<DisplayArea> area = DisplayAreaOf(display);
    return area ? area->workArea : RECT{};
}

// Cells.

bool PartitionMgr::ApplyLayout(std::uint32_t display, int layoutType, int store)
{
    if (display > AreaCount()) {
        return false;
    }
    // Stored before any cells are built and with the result ignored, so the stored type does not
    // depend on whether building succeeds.
    if (store != 0 && partition_ != nullptr) {
        (void)partition_->StoreLayoutType(display, layoutType);
    }
    if (display != 0) {
        return BuildCells(display, layoutType);
    }
    // For all displays at once only layouts computed from the area itself are accepted; the others
    // are refused before any display's cells change.
    const bool builtIn = layoutType == LayoutTypes::WholeArea || LayoutTypes::IsCutFromArea(layoutType);
    if (!builtIn) {
        return false;
    }
    bool applied = true;
    for (std::uint32_t index : DisplayIndexes()) {
        // BuildCells stands left of && on purpose: with the operands swapped, one failing display
        // would keep all later ones from being built.
        applied = BuildCells(index, layoutType) && applied;
    }
    return applied;
}

// Replaces one display's cell map with the cells CellsForLayout computes from the type, the work
// areas and the plug-in's fraction layouts. On failure it returns before touching the map, so the
// previous cells stay in force.
bool PartitionMgr::BuildCells(std::uint32_t display, int layoutType)
{
    // Cell keys have room for displays 1 to 8; a ninth screen gets no cells.
    if (!HasCells(display) || partition_ == nullptr) {
        return false;
    }
    LayoutArea area;
    // Two work areas are handed over: the one recorded by the last refresh and, when the monitor
    // can be queried, the one it has now. They can differ after a taskbar has moved.
    area.stored = WorkAreaOf(display);
    Platform::MONITORINFOEXA info;
    if (GetDisplayMonitorInfo(displays_, display, info)) {
        area.monitor = info.rcWork;
    }
    area.windows7 = IsWindowsVersionOrGreater(1);
    PartitionRects source(*partition_);
    std::optional<AppliedLayout> applied = CellsForLayout(layoutType, display, area, source);
    if (!applied) {
        return false;
    }
    // Filled outside the lock and moved in afterwards, so the painter waits only for the move. Two
    // cells with the same key would leave just the later one.
    CellMap cells;
    for (const PartitionCell& cell : applied->cells) {
        cells[cell.key] = cell;
    }
    {
        std::lock_guard lock(lock_);
        cells_[display] = std::move(cells);
    }
    // A template's cells are what the editor and the snapped grids start from.
    if (applied->templateCells) {
        // The lock is already released here, so the model is called without holding up readers of
        // the cells.
        if (const std::shared_ptr<DPCustomGrid> model = CustomGridModel()) {
            model->SetCells(display, *applied->templateCells);
        }
    }
    return true;
}

void PartitionMgr::ClearCells(std::uint32_t display)
{
    std::lock_guard lock(lock_);
    // Display 0 empties every map; a number above MaxCellDisplay is ignored.
    if (display == 0) {
        for (CellMap& map : cells_) {
            map.clear();
        }
    } else if (HasCells(display)) {
        cells_[display].clear();
    }
}

std::vector<PartitionCell> PartitionMgr::CellsOf(std::uint32_t display) const
{
    std::vector<PartitionCell> cells;
    if (!HasCells(display)) {
        return cells;
    }
    std::lock_guard lock(lock_);
    // Copied in key order, which is what lets FindCellAt settle overlapping zones by the lowest
    // key.
    for (const auto& entry : cells_[display]) {
        cells.push_back(entry.second);
    }
    return cells;
}

std::optional<PartitionCell> PartitionMgr::FindCell(std::uint32_t packedCell) const
{
    const std::uint32_t display = PackedDisplay(packedCell);
    if (!HasCells(display)) {
        return std::nullopt;
    }
    std::lock_guard lock(lock_);
    const CellMap& map = cells_[display];
    // The low 16 bits are the key, display << 8 | cell number, so display 2, cell 3 is looked up
    // as 0x0203. Higher bits, such as the span, are dropped, and a caller that wants the span must
    // apply it itself.
    const auto found = map.find(packedCell & 0xFFFF);
    if (found == map.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::vector<RECT> PartitionMgr::GridRectsOf(std::uint32_t display) const
{
    std::vector<RECT> rects;
    if (!HasCells(display)) {
        return rects;
    }
    std::lock_guard lock(lock_);
    const auto area = areas_.find(display);
    if (area == areas_.end()) {
        return rects;
    }
    // The rectangles are made relative to the work area's corner, where ShowGridWindows places the
    // grid window, so they fit that window's own coordinates. With a work area starting at x 1920,
    // a cell from 2880 to 3840 becomes 960 to 1920.
    const RECT& work = area->second.workArea;
    for (const auto& entry : cells_[display]) {
        const RECT& r = entry.second.rect;
        rects.push_back({r.left - work.left, r.top - work.top, r.right - work.left, r.bottom - work.top});
    }
    return rects;
}

// Look-ups.

bool PartitionMgr::FindDisplayAt(LONG x, LONG y, DisplayArea& out) const
{
    // Edges count as inside, so neighbouring displays share a border: with display 1 ending and
    // display 2 starting at x 1920, the point x 1920 goes to display 1. `out` is left unchanged
    // when nothing matches.
    for (const auto& [index, area] : AreasSnapshot()) {
        if (RectHolds(area.display, x, y)) {
            out = area;
            return true;
        }
    }
    return false;
}

std::uint32_t PartitionMgr::FindCellAt(POINT point, RECT& rect) const
{
    // Works on copies throughout, because CellsOf takes the lock itself and would deadlock if it
    // were held here.
    for (const auto& [index, area] : AreasSnapshot()) {
        if (!RectHolds(area.workArea, point)) {
            continue;
        }
        for (const PartitionCell& cell : CellsOf(index)) {
            // The hit test uses the drop zone, but the caller receives the cell's rectangle, and
            // the two need not be the same. A cell with key 0 is passed over because 0 is the
            // answer for no cell.
            if (cell.key != 0 && RectHolds(cell.zone, point)) {
                rect = cell.rect;
                return cell.key;
            }
        }
        // The first work area that holds the point decides; when none of its zones match, no
        // further display is tried and `rect` keeps its old value.
        return 0;
    }
    return 0;
}

void PartitionMgr::ToWorkspace(RECT& rect) const
{
    // Summed in 64 bits, since two large coordinates could overflow a LONG before the halving.
    const LONG x = static_cast<LONG>((std::int64_t{rect.left} + rect.right) / 2);
    const LONG y = static_cast<LONG>((std::int64_t{rect.top} + rect.bottom) / 2);
    DisplayArea area;
    if (!FindDisplayAt(x, y, area)) {
        return;
    }
    // Both edges move by the same offset, so the size is kept: with offsetX 60, a rectangle from
    // 60 to 1000 becomes 0 to 940. A rectangle whose centre lies on no display was returned
    // unchanged above.
    rect.left -= area.offsetX;
    rect.right -= area.offsetX;
    rect.top -= area.offsetY;
    rect.bottom -= area.offsetY;
}

// Overlay windows.

HWND PartitionMgr::EnsureOverlayWindows()
{
    const std::shared_ptr<DPSCToolBar> toolbar = DPSCToolBar::Get();
    // A toolbar object without a window also counts as missing, so the job below is posted again
    // even when the preview window exists.
    const bool toolbarMissing = toolbar && toolbar->Window() == nullptr;
    if (HWND preview = PartitionOverlay::PreviewWindow();
        preview != nullptr && Platform::IsWindow(preview) && !toolbarMissing) {
        return preview;
    }
    if (partition_ == nullptr) {
        return nullptr;
    }
    // The wait below can end before the job has run, so the job holds the manager weakly and takes
    // owner and flags by value; nothing in it refers to this call's stack.
    const std::weak_ptr<PartitionMgr> self = weak_from_this();
    const HWND owner = DPMainWindow::Get();
    const std::uint32_t flags = FeatureFlags();
    const Delegate job(std::make_shared<ActionJob>([self, owner, flags](ActionJob&, JobResult&, IWorkToken*) {
        // The manager is made current before Create runs, because Create is told whether a current
        // manager exists.
        if (std::shared_ptr<PartitionMgr> manager = self.lock()) {
            SetCurrentPartitionManager(manager);
        }
        (void)PartitionOverlay::Create(owner, CurrentPartitionManager() != nullptr, flags);
        // The window is checked again on the window thread, so a job that runs after another one
        // has made the toolbar does not make it twice.
        if (const std::shared_ptr<DPSCToolBar> bar = DPSCToolBar::Get(); bar && bar->Window() == nullptr) {
            (void)bar->Create();
        }
        (void)Platform::SetCursor(Platform::LoadCursor(nullptr, IDC_ARROW));
    }));
    std::shared_ptr<IWorkToken> token;
    if (!partition_->RunOnWindowThread(job, &token, PostKind::InlineOrPriority)) {
        DebugPrintW("[PartitionMgr::EnsureOverlayWindows] the window thread took no job\n");
        return nullptr;
    }
    if (!token) {
        DebugPrintW("[PartitionMgr::EnsureOverlayWindows] no work token: no overlay windows\n");
        return nullptr;
    }
    (void)token->Wait(OverlayWaitMs);
    // The result of the wait is ignored and the window itself is the answer: if it does not exist
    // by the time the wait ends, this is null and the callers give up without showing anything.
    return PartitionOverlay::PreviewWindow();
}

// The filter works only when both AsusLine bits are set: 0x8000 alone, as in ProductVariant,
// leaves every display in. With the filter on, a display that cannot be identified is skipped.
bool PartitionMgr::SkippedByMaker(std::uint32_t display)
{
    const std::uint32_t flags = FeatureFlags();
    if (!PartitionFeature::Has(flags, PartitionFeature::AsusLine) || displays_ == nullptr) {
        return false;
    }
    DisplayInfo info;
    const std::uint32_t id = displays_->GetScreenByNumber(display);
    if (id == 0 || !displays_->GetDisplayInfo(id, info)) {
        return true;
    }
    const std::string_view maker = info.manufacturer;
    // Both searches are needed, because "ASUS" does not contain "AUS". They are case-sensitive and
    // match anywhere in the name.
    return maker.find("AUS") == std::string_view::npos && maker.find("ASUS") == std::string_view::npos;
}

// Shows or hides the grid window of one display, or of displays 1 to AreaCount for 0. Displays
// left out by the maker filter, without an area or without a grid window are passed over and do
// not stop the others.
void PartitionMgr::ShowGridWindows(std::uint32_t display, bool show)
{
    (void)PartitionOverlay::ExchangePreviewShown(show);
    if (EnsureOverlayWindows() == nullptr) {
        return;
    }
    POINT cursor{};
    (void)Platform::GetCursorPos(&cursor);
    std::vector<std::uint32_t> targets;
    if (display != 0) {
        targets.push_back(display);
    } else {
        const auto count = static_cast<std::uint32_t>(AreaCount());
        for (std::uint32_t index = 1; index <= count; ++index) {
            targets.push_back(index);
        }
    }
    std::uint32_t firstShown = 0;
    for (std::uint32_t target : targets) {
        if (SkippedByMaker(target)) {
            continue;
        }
        const std::optional<DisplayArea> area = DisplayAreaOf(target);
        const HWND grid = PartitionOverlay::GridWindowOf(target);
        if (!area || grid == nullptr) {
            continue;
        }
        if (!show) {
            HideWindow(grid);
            continue;
        }
        const RECT& work = area->workArea;
        if (firstShown == 0) {
            firstShown = target;
        }
        (void)Platform::SetWindowPos(grid, HWND_TOPMOST, work.left, work.top, work.right - work.left,
                                     work.bottom - work.top, SWP_SHOWWINDOW);
        PartitionOverlay::Redraw(grid);
        // Only the grid under the cursor is brought to the foreground, so with several grids shown
        // the keyboard input goes to the one the user points at.
        if (RectHolds(work, cursor)) {
            (void)Platform::SetForegroundWindow(grid);
        }
    }
    // The toolbar goes with the display asked for, else with the first one shown.
    const std::uint32_t followed = display != 0 ? display : firstShown;
    if (const std::shared_ptr<DPSCToolBar> toolbar = DPSCToolBar::Get(); toolbar && followed != 0) {
        toolbar->FollowScreen(followed);
    }
}

// Starts customising: fills the editing model from the current template, shows the grids, then
// posts the editor's start. The model gets its cells before the windows appear and before editing
// is switched on.
void PartitionMgr::OpenGrids(std::uint32_t display, bool show)
{
    // The exchange gives the previous value, so a second call while customising changes nothing
    // and does not overwrite edits in progress with template cells.
    if (PartitionOverlay::ExchangeCustomising(true)) {
        return;
    }
    if (display == 0 && (FeatureFlags() & PartitionFeature::CurrentScreen) != 0 && displays_ != nullptr) {
        display = displays_->GetScreenNumber(displays_->GetCurrentDisplay());
    }
    // Without the editing model the grids are shown and the editor's start is posted all the same.
    const std::shared_ptr<DPCustomGrid> model = CustomGridModel();
    if (model && partition_ != nullptr) {
        const std::int32_t templateIndex = partition_->TemplateIndexOf(partition_->GetCurrentTemplateType());
        std::vector<std::uint32_t> targets;
        if (display != 0) {
            targets.push_back(display);
        } else {
            for (std::uint32_t index = 1; index <= AreaCount(); ++index) {
                targets.push_back(index);
            }
        }
        for (std::uint32_t target : targets) {
            const std::optional<DisplayArea> area = DisplayAreaOf(target);
            if (!area || SkippedByMaker(target)) {
                continue;
            }
            DPRects fractions;
            Platform::MONITORINFOEXA info;
            // The monitor's work area as it is now, which a moved taskbar may have changed since the areas were read.
            if (!partition_->GetTemplateRects(target, fractions, templateIndex) ||
                !GetDisplayMonitorInfo(displays_, target, info)) {
                continue;
            }
            const RECT& work = info.rcWork;
            std::vector<RECT> cells;
            FractionsToRects(work.right - work.left, work.bottom - work.top, fractions, cells, work.left, work.top);
            model->SetCells(target, cells);
        }
    }
    ShowGridWindows(display, show);
    if (model) {
        // CloseGrids looks for this 1 to decide whether there is an edit to revert.
        model->SetEditing(1);
        // SetCursor returns the cursor it replaces, and the model keeps that one while the cross
        // is shown.
        model->SetSavedCursor(Platform::SetCursor(Platform::LoadCursor(nullptr, IDC_CROSS)));
        if (const std::shared_ptr<DPSCToolBar> toolbar = DPSCToolBar::Get()) {
            toolbar->Show();
        }
    }
    // Posted, not sent, so this call does not wait for the editor to start. The display travels in
    // lParam, already replaced by the current one when CurrentScreen applied above.
    if (HWND first = PartitionOverlay::FirstGridWindow()) {
        (void)Platform::PostMessage(first, WM_COMMAND, PartitionOverlay::StartEditorCommand,
                                    static_cast<LPARAM>(display));
    }
}

// Ends customising and drops unsaved edits. The revert comes before EndEditing and before the
// customising flag is cleared, and it is skipped when the model is not in editing state 1. `show`
// then decides whether the grids stay visible.
void PartitionMgr::CloseGrids(std::uint32_t display, bool show)
{
    if (PartitionOverlay::Customising()) {
        if (const std::shared_ptr<DPCustomGrid> model = CustomGridModel(); model && model->GetEditing() == 1) {
            model->RevertAll();
            EndEditing();
        }
    }
    (void)PartitionOverlay::ExchangeCustomising(false);
    ShowGridWindows(display, show);
}

// Previews.

void PartitionMgr::HidePreview()
{
    (void)PartitionOverlay::ExchangePreviewShown(false);
    // Uses the existing window directly; EnsureOverlayWindows would make the overlay windows just
    // to hide one.
    HideWindow(PartitionOverlay::PreviewWindow());
}

void PartitionMgr::ShowPreviewAt(const RECT& rect, HWND insertAfter)
{
    // A rectangle fitted to another application's track sizes may reach the range's end.
    const SIZE size = Platform::RectSize(rect);
    (void)Platform::SetWindowPos(PartitionOverlay::PreviewWindow(), insertAfter, rect.left, rect.top, size.cx,
                                 size.cy, PreviewShowFlags);
}

// Shows where a drop on the packed cell would put the window: look up the cell, narrow it by the
// span, then adapt it to the window. A null `window` shows the narrowed cell as it is.
void PartitionMgr::PreviewCell(std::uint32_t packedCell, bool show, HWND window)
{
    // The flag is cleared and the old preview hidden before anything can return early, so a
    // preview marked as shown does not linger at its former place.
    if (PartitionOverlay::ExchangePreviewShown(false)) {
        HideWindow(PartitionOverlay::PreviewWindow());
    }
    const HWND preview = EnsureOverlayWindows();
    if (preview == nullptr) {
        return;
    }
    if (!show) {
        HideWindow(preview);
        return;
    }
    const std::uint32_t display = PackedDisplay(packedCell);
    std::uint32_t number = PackedCellNumber(packedCell);
    // With layout type 0 the packed cell number is ignored and number 0 is looked up, so display
    // 2, cell 3 is found as 0x0200.
    if (partition_ != nullptr && partition_->GetLayoutType(display) == 0) {
        number = 0;
    }
    const std::optional<PartitionCell> cell = FindCell(CellKey(display, number));
    if (!cell) {
        return;
    }
    // A copy, so narrowing and fitting the preview leave the stored cell alone.
    RECT rect = cell->rect;
    if (const std::uint32_t span = PackedSpan(packedCell); span != 0) {
        (void)WindowChecks::SplitRect(static_cast<int>(span), rect);
    }
    if (cell->key == 0) {
        return;
    }
    if (window != nullptr) {
        const RECT work = WorkAreaOf(display);
        const std::uint32_t flags = FeatureFlags();
        if ((flags & PartitionFeature::KeepWindowSize) != 0) {
            // The cell no longer matters here: the window's own size is centred in the display's
            // whole work area.
            rect = CentredOwnSize(window, work);
        } else {
            WindowChecks::FitWindowRect(window, rect, work, flags);
        }
    }
    ShowPreviewAt(rect, HWND_TOPMOST);
}

// Like PreviewCell, but for a free part of the work area given in fractions, so no cell is looked
// up. It needs a live window, and hides the preview when there is none.
void PartitionMgr::PreviewFraction(std::uint32_t display, float x, float y, float width, float height, HWND window)
{
    if (PartitionOverlay::ExchangePreviewShown(false)) {
        HideWindow(PartitionOverlay::PreviewWindow());
    }
    const HWND preview = EnsureOverlayWindows();
    if (preview == nullptr) {
        return;
    }
    if (!Platform::IsWindow(window)) {
        HideWindow(preview);
        return;
    }
    const RECT work = WorkAreaOf(display);
    RECT rect = FractionToWorkRect(work, x, y, width, height);
    const std::uint32_t flags = FeatureFlags();
    if ((flags & PartitionFeature::KeepWindowSize) != 0) {
        rect = CentredOwnSize(window, work);
    } else {
        WindowChecks::FitWindowRect(window, rect, work, flags);
    }
    // Inserted after the window itself, which puts the preview directly behind it, whereas
    // PreviewCell places it topmost.
    ShowPreviewAt(rect, window);
}

RECT PartitionMgr::FractionToWorkRect(const RECT& work, float x, float y, float width, float height)
{
    const LONG w = work.right - work.left;
    const LONG h = work.bottom - work.top;
    // Held to the 32-bit range: the panel's fractions are not checked.
    using Platform::SaturatedSum;
    using Platform::TruncatedLong;
    RECT rect;
    // For a work area of 1920,0 to 3840,1040, x 0.5 and width 0.5 give left 1920 + 960 = 2880 and
    // right 2880 + 960 = 3840. Position and size are cut to whole pixels separately, so neighbours
    // may leave a gap: at 1366 wide, a quarter starting at 0.25 runs from 341 to 682, while 0.5
    // starts at 683.
    rect.left = SaturatedSum(work.left, TruncatedLong(x * static_cast<float>(w)));
    rect.top = SaturatedSum(work.top, TruncatedLong(y * static_cast<float>(h)));
    rect.right = SaturatedSum(rect.left, TruncatedLong(static_cast<float>(w) * width));
    rect.bottom = SaturatedSum(rect.top, TruncatedLong(static_cast<float>(h) * height));
    return rect;
}

void PartitionMgr::OnGridClick(POINT point, HWND gridWindow)
{
    // The click is passed on only when a pending one was there to take, so a call without a
    // pending click does nothing.
    if (PartitionOverlay::TakePendingClick()) {
        ClickCustomGrid(point, gridWindow);
    }
}

} // namespace Lumira
