/*
 * Shows a small always-on-top panel with a scaled picture of the screens and their layout cells,
 * onto which a dragged window can be dropped. Create makes a message window on the partition's
 * window thread, and that window builds the panel when it gets BuildPanelMessage. Layout turns
 * display modes into one slot per screen, and each slot gets a thumbnail record with its cell
 * rectangles. During a drag, TrackDrag hit-tests the cursor against slots and cells, redraws on a
 * change and queues previews; Drop snaps the window into the cell. panelLock_ guards layout and
 * drag state, and methods ending in Locked expect the caller to hold it.
 */
#include "Vistrel/partition/windows/SendToPanel.h"

#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/features/IDesktopPartition.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/features/IDisplaySettings.h"
#include "Vistrel/core/jobs/ActionJob.h"
#include "Vistrel/core/jobs/Delegate.h"
#include "Vistrel/core/threads/ILumiraThread.h"
#include "Vistrel/partition/dispatch/PartitionMessageQueue.h"
#include "Vistrel/partition/dispatch/PartitionMessages.h"
#include "Vistrel/partition/IDPCustimization.h"
#include "Vistrel/partition/layout/LayoutTypes.h"
#include "Vistrel/partition/layout/MonitorWorkArea.h"
#include "Vistrel/partition/layout/PartitionCell.h"
#include "Vistrel/partition/layout/RectMath.h"
#include "Vistrel/partition/layout/SpanHitTest.h"
#include "Vistrel/partition/PartitionFeatures.h"
#include "Vistrel/partition/WindowChecks.h"
#include "Vistrel/partition/windows/DPMainWindow.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/desktop/Cursors.h"
#include "Platform/desktop/Menus.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/Monitors.h"
#include "Platform/desktop/Painting.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/desktop/WindowMessages.h"
#include "Platform/desktop/WindowPosition.h"
#include "Platform/gdiplus/LayeredWindows.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace Lumira {

namespace {

// Layered for the alpha-blended picture, a tool window so that it stays off the taskbar and out of
// Alt+Tab, and topmost so that the dragged window does not cover it.
constexpr DWORD kPanelExStyle = WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
// Background brush value 6: the system colour COLOR_WINDOW.
constexpr std::uintptr_t kWindowColourBrush = COLOR_WINDOW + 1;

// What the window procedure and the next Create need; the test fixture's reset clears it.
struct PanelGlobals {
    // Guards the fields below, which the window thread and the callers of Create both use.
    std::mutex mutex;
    // Weak, so the window procedure does not keep a panel alive: a message that comes after its
    // end finds none and is answered without it.
    std::weak_ptr<SendToPanel> panel;
    HWND messageWindow = nullptr;
    bool classRegistered = false;
};

PanelGlobals& Globals()
{
    // Both statics are set up once, on the first call. The comma expression gives the registration
    // a value, so that initialising `registered` can carry it out exactly once.
    static PanelGlobals globals;
    static const bool registered = (Platform::RegisterProcessReset([] {
                                        PanelGlobals& g = Globals();
                                        std::lock_guard lock(g.mutex);
                                        g.panel.reset();
                                        g.messageWindow = nullptr;
                                        g.classRegistered = false;
                                    }),
                                    true);
    (void)registered;
    return globals;
}

// The caller gets a strong reference, which keeps the panel alive while a message is handled, and
// the mutex is free again before any panel method runs.
std::shared_ptr<SendToPanel> CurrentPanel()
{
    PanelGlobals& g = Globals();
    std::lock_guard lock(g.mutex);
    return g.panel.lock();
}

// Partition messages carry the handle as a plain 64-bit number.
std::uint64_t BitsOf(HWND window)
{
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(window));
}

void OffsetRectBy(RECT& rect, LONG dx, LONG dy)
{
    rect.left += dx;
    rect.right += dx;
    rect.top += dy;
    rect.bottom += dy;
}

// Only a reversed rectangle counts as empty here, such as {0, 0, -1, -1}; one of zero width does
// not, unlike in Grow.
bool IsEmptyEntry(const RECT& rect) { return rect.right < rect.left || rect.bottom < rect.top; }

// Rounds towards zero, so 133.9 gives 133. The clamp comes before the cast because converting a
// double outside the range of LONG is undefined; infinities and NaN give 0.
LONG Truncated(double value)
{
    if (!std::isfinite(value)) {
        return 0;
    }
    return static_cast<LONG>(std::clamp(value, -2147483648.0, 2147483647.0));
}

// A screen's place in the panel: its position in the bounds scaled to the
// panel's inner size.
RECT SlotFor(const RECT& screen, const RECT& bounds, LONG width, LONG height, LONG margin)
{
    // Bounds must have a width and a height, which both callers check first. With bounds 3840
    // wide, a panel 500 wide and a margin of 10, sx is 480 / 3840 = 0.125, so a screen from 1920
    // to 3840 gets the slot from 250 to 490.
    const double sx = static_cast<double>(width - 2 * margin) / (bounds.right - bounds.left);
    const double sy = static_cast<double>(height - 2 * margin) / (bounds.bottom - bounds.top);
    // Measured from the corner of the bounds, since a screen left of or above the primary one has
    // negative coordinates.
    const double x = static_cast<double>(screen.left) - bounds.left;
    const double y = static_cast<double>(screen.top) - bounds.top;
    return RECT{margin + Truncated(x * sx), margin + Truncated(y * sy),
                margin + Truncated((x + (screen.right - screen.left)) * sx),
                margin + Truncated((y + (screen.bottom - screen.top)) * sy)};
}

// UnionRect: an empty rectangle adds nothing.
void Grow(RECT& bounds, const RECT& rect)
{
    if (rect.right <= rect.left || rect.bottom <= rect.top) {
        return;
    }
    // Empty bounds are replaced, not joined; otherwise the caller's starting {0, 0, 0, 0} would
    // pull the origin into the result.
    if (bounds.right <= bounds.left || bounds.bottom <= bounds.top) {
        bounds = rect;
        return;
    }
    bounds.left = std::min(bounds.left, rect.left);
    bounds.top = std::min(bounds.top, rect.top);
    bounds.right = std::max(bounds.right, rect.right);
    bounds.bottom = std::max(bounds.bottom, rect.bottom);
}

} // namespace

// customisation_ is the same object as the partition seen through another interface. It is null
// when there is no partition or it lacks that interface, and the default layout is then used.
SendToPanel::SendToPanel(IDisplay* displays, IDesktopPartition* partition)
    : displays_(displays),
      partition_(partition),
      customisation_(dynamic_cast<IDPCustimization*>(partition))
{
    // The tracker rebuilds the layout and the pictures once it is whole.
}

SendToPanel::~SendToPanel() = default;

// Without a partition no bit is set, so every optional behaviour tested through the flags is off.
std::uint32_t SendToPanel::Flags() const { return partition_ != nullptr ? partition_->GetFeatureFlags() : 0; }

std::uint32_t SendToPanel::ScreenFlags(std::uint32_t screen) const
{
    return partition_ != nullptr ? partition_->GetFeatureFlagsFor(screen) : 0;
}

PanelLook SendToPanel::Look() const { return PanelLookOf(customisation_); }

int SendToPanel::LayoutTypeOf(std::uint32_t screen) const
{
    return partition_ != nullptr ? partition_->GetLayoutType(screen) : 0;
}

// Windows.

void SendToPanel::Create()
{
    {
        PanelGlobals& g = Globals();
        std::lock_guard lock(g.mutex);
        // Stored before the early return, so that a message window left by an earlier panel serves
        // this one. The object must already be owned by a shared_ptr, or the weak pointer stays
        // empty.
        g.panel = weak_from_this();
        if (g.messageWindow != nullptr && Platform::IsWindow(g.messageWindow)) {
            return;
        }
    }
    if (partition_ == nullptr) {
        return;
    }
    // The job may run after the wait below has given up and the panel is gone; the weak pointer
    // then makes it do nothing.
    const std::weak_ptr<SendToPanel> self = weak_from_this();
    const Delegate job(std::make_shared<ActionJob>([self](ActionJob&, JobResult&, IWorkToken*) {
        if (std::shared_ptr<SendToPanel> panel = self.lock()) {
            panel->MakeMessageWindow();
        }
    }));
    // The token lets this thread wait for the job, but for no longer than CreateWaitMs. The
    // outcome is not checked, so MessageWindow can still be null when Create returns.
    std::shared_ptr<IWorkToken> token;
    if (!partition_->RunOnWindowThread(job, &token, PostKind::InlineOrPriority) || !token) {
        DebugPrintW("[SendToPanel::Create] the window thread took no job\n");
        return;
    }
    (void)token->Wait(CreateWaitMs);
}

void SendToPanel::MakeMessageWindow()
{
    PanelGlobals& g = Globals();
    {
        // Checked again on the window thread, because two calls to Create may each have queued a
        // job. The lock is let go before the window is made: creation calls WindowProc on this
        // thread, and its handlers take the same non-recursive mutex.
        std::lock_guard lock(g.mutex);
        if (g.messageWindow != nullptr && Platform::IsWindow(g.messageWindow)) {
            return;
        }
    }
    WNDCLASSEX windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    // The message window and the panel window share this class, so one procedure serves both.
    windowClass.lpfnWndProc = &SendToPanel::WindowProc;
    windowClass.hCursor = Platform::LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(kWindowColourBrush);
    windowClass.lpszClassName = ClassName;
    // Registered by an earlier start in this process: that class serves.
    const bool registered = Platform::RegisterClassEx(windowClass) != 0;
    // HWND_MESSAGE makes a message-only window: it is not shown, is not enumerated and gets no
    // broadcasts.
    HWND window = Platform::CreateWindowEx(0, ClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                           nullptr);
    if (window == nullptr) {
        DebugPrintW("[SendToPanel::MakeMessageWindow] the message window was not created\n");
    }
    std::lock_guard lock(g.mutex);
    g.classRegistered = g.classRegistered || registered;
    // A failed creation stores null, so the next Create tries again.
    g.messageWindow = window;
}

// Runs when the message window handles BuildPanelMessage, so the panel belongs to that window's
// thread. A panel window that still exists is kept.
void SendToPanel::MakePanelWindow()
{
    if (HWND existing = panelWindow_.load(); existing != nullptr && Platform::IsWindow(existing)) {
        return;
    }
    // At the panel's size already: the title-bar button's path places it by its window size.
    HWND window = Platform::CreateWindowEx(kPanelExStyle, ClassName, PanelTitle, WS_POPUP, 0, 0, panelWidth_.load(),
                                           panelHeight_.load(), nullptr, nullptr, nullptr, nullptr);
    if (window == nullptr) {
        DebugPrintW("[SendToPanel::MakePanelWindow] the panel window was not created\n");
        return;
    }
    HWND old = panelWindow_.exchange(window);
    UpdateLayered(Look().alpha);
    // The check at the top let through only a null or dead handle, so a live one here was stored
    // in the meantime and would otherwise be left without an owner.
    if (old != nullptr && old != window && Platform::IsWindow(old)) {
        (void)Platform::DestroyWindow(old);
    }
    if ((Flags() & PartitionFeature::ThumbnailWindow) != 0) {
        MakeThumbnailWindow();
    }
}

// Windows calls this without an object, so each case that needs the panel looks it up through
// CurrentPanel and copes with there being none.
LRESULT SendToPanel::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        // The update region has to be validated even without a panel, or Windows would go on
        // sending WM_PAINT.
        if (std::shared_ptr<SendToPanel> panel = CurrentPanel()) {
            panel->PaintPanel(window);
        } else {
            (void)Platform::ValidateRect(window, nullptr);
        }
        return 0;
    case WM_SHOWWINDOW:
        return 0;
    case WM_COMMAND:
        // The panel is hidden before the command is passed on, because SendMessage returns only
        // once the partition's main window has dealt with it.
        if (std::shared_ptr<SendToPanel> panel = CurrentPanel()) {
            if (HWND shown = panel->PanelWindow()) {
                (void)Platform::ShowWindow(shown, SW_HIDE);
            }
        }
        if (HWND main = DPMainWindow::Get()) {
            (void)Platform::SendMessage(main, WM_COMMAND, wParam, lParam);
        }
        return 0;
    case BuildPanelMessage:
        if (std::shared_ptr<SendToPanel> panel = CurrentPanel()) {
            panel->MakePanelWindow();
        }
        return 0;
    case IdleMessage:
        return 0;
    default:
        return Platform::DefWindowProc(window, message, wParam, lParam);
    }
}

HWND SendToPanel::MessageWindow() const
{
    PanelGlobals& g = Globals();
    std::lock_guard lock(g.mutex);
    return g.messageWindow;
}

HWND SendToPanel::PanelWindow() const { return panelWindow_.load(); }

HWND SendToPanel::DraggedWindow() const { return draggedWindow_.load(); }

// Like the handles above, the size is read without panelLock_, so code that already holds the lock
// can ask for it.
SIZE SendToPanel::PanelSize() const { return SIZE{panelWidth_.load(), panelHeight_.load()}; }

void SendToPanel::Show(bool show)
{
    HWND window = panelWindow_.load();
    // Without a panel window nothing happens, and the thumbnail window is left as it is too.
    if (window == nullptr) {
        return;
    }
    if (show) {
        // Refreshed before it is shown, so the user does not first see the picture of an earlier
        // drag.
        UpdateLayered(Look().alpha);
        (void)Platform::ShowWindow(window, SW_SHOW);
    } else {
        (void)Platform::ShowWindow(window, SW_HIDE);
    }
    ShowThumbnailWindow(show);
}

void SendToPanel::Redraw() { UpdateLayered(Look().alpha); }

// For callers that already hold panelLock_, such as TrackDragLocked.
void SendToPanel::RedrawLocked() { UpdateLayeredLocked(Look().alpha); }

// Layout.

void SendToPanel::LayoutScreens()
{
    std::lock_guard lock(panelLock_);
    LayoutScreensLocked();
}

void SendToPanel::LayoutScreensLocked()
{
    if (customisation_ == nullptr) {
        LayoutScreensDefaultLocked();
    } else {
        LayoutScreensCustomLocked();
    }
}

// Works in two passes: the first collects each screen's desktop rectangle, their union and the
// largest sizes; the second can then scale every screen into the finished panel size.
void SendToPanel::LayoutScreensCustomLocked()
{
    std::vector<DisplayInfo> screens;
    if (displays_ == nullptr || !displays_->GetScreens(screens)) {
        // A failed call may have left part of a list behind; it counts as no screens.
        screens.clear();
    }
    auto* settings = dynamic_cast<IDisplaySettings*>(displays_);
    struct Placed {
        std::uint32_t screen;
        RECT rect;
        std::string manufacturer;
    };
    std::vector<Placed> placed;
    RECT bounds{0, 0, 0, 0};
    // The greatest width and the greatest height are taken separately and may come from different
    // screens.
    LONG maxW = 0;
    LONG maxH = 0;
    for (const DisplayInfo& screen : screens) {
        Platform::DEVMODEW mode;
        // A screen whose current mode cannot be read has no known place, so it is left out of the
        // bounds as well.
        if (settings == nullptr || !settings->GetCurrentDisplayMode(screen.displayId, mode)) {
            continue;
        }
        const auto w = static_cast<LONG>(mode.dmPelsWidth);
        const auto h = static_cast<LONG>(mode.dmPelsHeight);
        const RECT rect{mode.dmPosition.x, mode.dmPosition.y, mode.dmPosition.x + w, mode.dmPosition.y + h};
        Grow(bounds, rect);
        maxW = std::max(maxW, w);
        maxH = std::max(maxH, h);
        // Slots, work areas and frames are keyed by screen number, not by display id.
        placed.push_back({displays_->GetScreenNumber(screen.displayId), rect, screen.manufacturer});
    }
    // Kept so that UpdateScreenSlot can later place a single screen at the same scale.
    bounds_ = bounds;
    // Cleared before the early return below, so an empty panel keeps no slots from the last
    // layout.
    slots_.Clear();
    workAreas_.Clear();
    frames_.clear();
    const LONG boundsW = bounds.right - bounds.left;
    const LONG boundsH = bounds.bottom - bounds.top;
    // No screen, or none with a size: an empty panel rather than a division by 0.
    if (placed.empty() || maxW <= 0 || maxH <= 0 || boundsW <= 0 || boundsH <= 0) {
        panelWidth_ = 0;
        panelHeight_ = 0;
        return;
    }
    std::int32_t iw = 0;
    std::int32_t ih = 0;
    // Without a set item size, an item is 268 x 156 plus the padding.
    if (!customisation_->GetItemSize(iw, ih)) {
        iw = customisation_->GetPadding() + 268;
        ih = customisation_->GetPadding() + 156;
    }
    const LONG m = customisation_->GetMargin();
    // The item size is what the largest screen gets, and the panel grows with the bounds. Two 1920
    // x 1080 screens side by side, with a 268 x 156 item and a margin of 10, give 268 x 2 + 20 =
    // 556 by 156 x 1 + 20 = 176.
    const LONG width = Truncated(iw * (static_cast<double>(boundsW) / maxW)) + 2 * m;
    const LONG height = Truncated(ih * (static_cast<double>(boundsH) / maxH)) + 2 * m;
    panelWidth_ = width;
    panelHeight_ = height;
    const std::uint32_t flags = Flags();
    for (const Placed& p : placed) {
        PanelSlot slot;
        slot.layoutType = LayoutTypeOf(p.screen);
        // The screen is already part of the bounds, so its place in the panel stays blank and the
        // other slots do not move.
        if (IsScreenLeftOut(flags, slot.layoutType, p.manufacturer)) {
            continue;
        }
        slot.rect = SlotFor(p.rect, bounds, width, height, m);
        (void)slots_.Set(p.screen, slot);
        if ((flags & PartitionFeature::PanelOverWorkArea) != 0) {
            Platform::MONITORINFOEXA info;
            // Without monitor information the screen has no work area entry but keeps its slot.
            if (GetDisplayMonitorInfo(displays_, p.screen, info)) {
                (void)workAreas_.Set(p.screen, info.rcWork);
            }
        }
        if ((flags & PartitionFeature::ScreenFrames) != 0) {
            frames_[p.screen] = FrameAroundSlot(slot.rect);
        }
    }
}

void SendToPanel::BuildThumbnails()
{
    std::lock_guard lock(panelLock_);
    BuildThumbnailsLocked();
}

void SendToPanel::BuildThumbnailsLocked()
{
    ReleaseThumbnails();
    // Walks the slots, not the displays, so a screen left out of the layout gets no picture.
    for (const auto& [screen, slot] : slots_.Copy()) {
        (void)slot;
        RebuildThumbnailLocked(screen);
    }
}

void SendToPanel::Rebuild()
{
    // One hold of the lock covers layout and pictures, so nobody who takes it sees new slots with
    // old thumbnails.
    std::lock_guard lock(panelLock_);
    LayoutScreensLocked();
    std::vector<DisplayInfo> screens;
    // With no screens the new layout stands and the thumbnail step is skipped.
    if (displays_ == nullptr || !displays_->GetScreens(screens) || screens.empty()) {
        return;
    }
    BuildThumbnailsLocked();
}

void SendToPanel::RebuildThumbnail(std::uint32_t screen)
{
    std::lock_guard lock(panelLock_);
    RebuildThumbnailLocked(screen);
}

void SendToPanel::RebuildThumbnailLocked(std::uint32_t screen)
{
    DPRects cells;
    // A failure is treated as a layout without cells; a record is still built and replaces the old
    // one, so no outdated cells remain to be hit.
    if (partition_ == nullptr || !partition_->GetLayoutRects(screen, cells)) {
        cells.clear();
    }
    PanelThumbnail record;
    BuildThumbnailRecordLocked(screen, cells, record);
    // The old record's picture goes with its last holder.
    (void)SetThumbnailRecord(screen, std::move(record));
}

void SendToPanel::UpdateScreenSlot(std::uint32_t screen, int layoutType)
{
    std::lock_guard lock(panelLock_);
    PanelSlot slot;
    if (slots_.Get(screen, slot)) {
        const int old = slot.layoutType;
        slot.layoutType = layoutType;
        (void)slots_.Set(screen, slot);
        // An unchanged layout type needs no new picture, except for a template layout, which is
        // rebuilt even when its number is the same.
        if (old == layoutType && (partition_ == nullptr || !partition_->IsTemplateLayout(layoutType))) {
            return;
        }
    } else if ((Flags() & PartitionFeature::BenQLine) != 0 && customisation_ != nullptr) {
        // A screen left out before gets its slot now, from the current bounds.
        auto* settings = dynamic_cast<IDisplaySettings*>(displays_);
        Platform::DEVMODEW mode;
        // Checked before SlotFor divides by the size of the bounds, which are empty until a layout
        // has found a screen. On failure the screen stays without a slot.
        if (settings == nullptr || displays_ == nullptr || bounds_.right <= bounds_.left ||
            bounds_.bottom <= bounds_.top ||
            !settings->GetCurrentDisplayMode(displays_->GetScreenByNumber(screen), mode)) {
            return;
        }
        const RECT rect{mode.dmPosition.x, mode.dmPosition.y, mode.dmPosition.x + static_cast<LONG>(mode.dmPelsWidth),
                        mode.dmPosition.y + static_cast<LONG>(mode.dmPelsHeight)};
        slot.layoutType = layoutType;
        slot.rect = SlotFor(rect, bounds_, panelWidth_.load(), panelHeight_.load(), customisation_->GetMargin());
        (void)slots_.Set(screen, slot);
    }
    RebuildThumbnailLocked(screen);
}

// Dragging.

void SendToPanel::SetDraggedWindow(HWND window)
{
    // Setting the same window again during a drag costs nothing and keeps the hover state.
    if (window == draggedWindow_.load()) {
        return;
    }
    (void)draggedWindow_.exchange(window);
    // Null ends the drag and hides both windows. This is done before panelLock_ is taken, since
    // ShowWindow may have to wait for the window's own thread.
    if (window == nullptr) {
        if (HWND panel = panelWindow_.load()) {
            (void)Platform::ShowWindow(panel, SW_HIDE);
        }
        ShowThumbnailWindow(false);
    }
    std::lock_guard lock(panelLock_);
    POINT cursor{};
    if (Platform::GetCursorPos(&cursor)) {
        // The starting point from which FollowCursorMoved measures movement.
        lastCursor_ = cursor;
    }
    LayoutScreensLocked();
    // With no cell hovered, the first cell hit in the next drag counts as a change and gets its
    // preview.
    hoverCell_ = 0;
}

void SendToPanel::ClampToMonitor(LONG& x, LONG& y) const
{
    POINT cursor{};
    (void)Platform::GetCursorPos(&cursor);
    // The monitor is the one under the real cursor, not under x and y; when the cursor is on none,
    // the position is left as it is.
    HMONITOR monitor = Platform::MonitorFromPoint(cursor, Platform::MONITOR_DEFAULTTONULL);
    if (monitor == nullptr) {
        return;
    }
    Platform::MONITORINFOEXA info;
    if (!Platform::GetMonitorInfoA(monitor, &info)) {
        return;
    }
    const RECT& m = info.rcMonitor;
    const LONG w = panelWidth_.load();
    const LONG h = panelHeight_.load();
    x = std::max(x, m.left);
    y = std::max(y, m.top);
    // On a monitor from 0 to 1920, a panel 556 wide at x = 1700 would end at 2256, so x becomes
    // 1364. This step comes after the left edge's, so a panel wider than the monitor sticks out on
    // the left.
    if (x + w > m.right) {
        x = m.right - w;
    }
    if (y + h > m.bottom) {
        y = m.bottom - h;
    }
}

void SendToPanel::MoveTo(LONG x, LONG y)
{
    ClampToMonitor(x, y);
    if (HWND panel = panelWindow_.load()) {
        (void)Platform::SetWindowPos(panel, HWND_TOPMOST, x, y, panelWidth_.load(), panelHeight_.load(), 0);
    }
}

void SendToPanel::PlaceNearCursor(POINT cursor, int direction)
{
    if ((Flags() & PartitionFeature::PanelOverWorkArea) != 0 && PlaceOverWorkAreaAt(cursor)) {
        return;
    }
    const LONG w = panelWidth_.load();
    const LONG h = panelHeight_.load();
    // Directions 1 and 2 put the panel to the left of the cursor, others to the right, and its
    // bottom edge is level with the cursor. For a 556 x 176 panel and a cursor at (1000, 500),
    // that is (444, 324) or (1000, 324) before clamping.
    const LONG x = (direction == 1 || direction == 2) ? cursor.x - w : cursor.x;
    MoveTo(x, cursor.y - h);
}

void SendToPanel::FollowCursor(POINT cursor) { (void)FollowCursorMoved(cursor); }

// The flags pick one of three ways: a fixed panel, one placed over the work area, or one that
// trails the cursor. The first two return true whether or not anything moved; the last does so
// only after a move.
bool SendToPanel::FollowCursorMoved(POINT cursor)
{
    const std::uint32_t flags = Flags();
    HWND panel = panelWindow_.load();
    if ((flags & PartitionFeature::FixedPanel) != 0) {
        RECT r{};
        if (panel != nullptr && Platform::GetWindowRect(panel, &r)) {
            const LONG cx = (r.left + r.right) / 2;
            const LONG cy = (r.top + r.bottom) / 2;
            // The distance is taken from the panel's centre, and going too far on either axis ends
            // the drag.
            if (std::abs(cursor.x - cx) > panelWidth_.load() + FixedPanelReach ||
                std::abs(cursor.y - cy) > panelHeight_.load() + FixedPanelReach) {
                SetDraggedWindow(nullptr);
            }
        }
        return true;
    }
    if ((flags & PartitionFeature::PanelOverWorkArea) != 0) {
        (void)PlaceOverWorkAreaAt(cursor);
        PlaceThumbnailWindow();
        return true;
    }
    HWND dragged = draggedWindow_.load();
    if ((flags & PartitionFeature::FollowCursor) == 0 || dragged == nullptr || !Platform::IsWindowVisible(dragged)) {
        return false;
    }
    // A unique_lock, because it must be released before MoveTo at the end.
    std::unique_lock lock(panelLock_);
    // lastCursor_ is not updated here, so slow movement adds up until it reaches FollowStep.
    if (std::abs(cursor.x - lastCursor_.x) < FollowStep && std::abs(cursor.y - lastCursor_.y) < FollowStep) {
        return false;
    }
    RECT r{};
    if (panel == nullptr || !Platform::GetWindowRect(panel, &r)) {
        return false;
    }
    const LONG e = std::max(panelWidth_.load(), FollowReach);
    const LONG f = std::max(panelHeight_.load(), FollowReach);
    // Within e and f of the panel's edges the cursor counts as near, and the panel stays put.
    if (r.left - e <= cursor.x && cursor.x <= r.right + e && r.top - f <= cursor.y && cursor.y <= r.bottom + f) {
        return false;
    }
    const LONG cx = (r.left + r.right) / 2;
    const LONG cy = (r.top + r.bottom) / 2;
    const auto distance = [cx, cy](POINT p) {
        // Squared in 64 bits: a difference of 50000 gives 2.5 billion, more than a 32-bit LONG
        // holds.
        const std::int64_t dx = p.x - cx;
        const std::int64_t dy = p.y - cy;
        return dx * dx + dy * dy;
    };
    // The cursor is coming closer, so the user is probably heading for the panel, and moving it
    // would take it away from them.
    if (distance(cursor) <= distance(lastCursor_)) {
        lastCursor_ = cursor;
        return false;
    }
    const LONG rw = r.right - r.left;
    const LONG rh = r.bottom - r.top;
    LONG x = r.left;
    LONG y = r.top;
    bool moved = false;
    if (std::abs(cursor.x - cx) > rw / 2 + e) {
        // Leaves a gap of e between the cursor and the nearer edge. With e = 600 and a panel from
        // 400 to 956, a cursor at 2000 gives x = 2000 - 556 - 600 = 844, so the panel ends at
        // 1400.
        x = cursor.x <= cx ? cursor.x + e : cursor.x - rw - e;
        moved = true;
    }
    if (std::abs(cursor.y - cy) > rh / 2 + f) {
        y = cursor.y <= cy ? cursor.y + f : cursor.y - rh - f;
        moved = true;
    }
    lastCursor_ = cursor;
    if (!moved) {
        return false;
    }
    lock.unlock();
    // Unlocked: moving the window may wait for the window thread.
    MoveTo(x, y);
    return true;
}

std::uint32_t SendToPanel::HitTest(POINT& point)
{
    std::lock_guard lock(panelLock_);
    return HitTestLocked(point);
}

// Returns the packed cell, or 0 for no hit. Once a slot with a record is found, `point` is changed
// to be relative to that slot, even if no cell is hit, so callers that still need the old value
// pass a copy.
std::uint32_t SendToPanel::HitTestLocked(POINT& point) const
{
    const std::map<std::uint32_t, PanelSlot> slots = slots_.Copy();
    const auto slot = std::find_if(slots.begin(), slots.end(),
                                   [&point](const auto& entry) { return RectHolds(entry.second.rect, point); });
    if (slot == slots.end()) {
        return 0;
    }
    PanelThumbnail record;
    if (!GetThumbnailRecordLocked(slot->first, record)) {
        return 0;
    }
    point.x -= slot->second.rect.left;
    point.y -= slot->second.rect.top;
    // The count is limited to the size of the array before it is used to index it.
    const int entries = std::clamp(record.count, 0, PanelThumbnail::MaxEntries);
    for (int entry = 0; entry < entries; ++entry) {
        const RECT& cell = record.rects[static_cast<std::size_t>(entry)];
        if (!IsEmptyEntry(cell) && RectHolds(cell, point)) {
            return PackCell(0, slot->first, static_cast<std::uint32_t>(entry));
        }
    }
    return 0;
}

bool SendToPanel::IsCellSelectable(std::uint32_t packedCell)
{
    // On a locked screen only entry 1 of the record can be chosen.
    if ((ScreenFlags(PackedDisplay(packedCell)) & PartitionFeature::ScreenLocked) != 0) {
        return PackedCellNumber(packedCell) == 1;
    }
    return true;
}

void SendToPanel::HideHighlight()
{
    std::lock_guard lock(panelLock_);
    highlightVisible_ = false;
}

void SendToPanel::PostPreviewLocked(std::uint32_t packedCell)
{
    // Only queued here; the caller must run FlushPosts once it has released panelLock_. Cell 0
    // takes the preview away.
    outbox_.push_back({DP_MSG_PREVIEW_CELL, BitsOf(draggedWindow_.load()), packedCell, 0});
}

void SendToPanel::FlushPosts()
{
    std::vector<PartitionMessage> posts;
    {
        std::lock_guard lock(panelLock_);
        // The swap empties the queue in one step, so each message is posted once even if another
        // call comes in while these are being sent.
        posts.swap(outbox_);
    }
    // Outside the lock: on the message thread a post is carried out at once, and
    // the preview waits for the window thread, which may be painting the panel.
    for (const PartitionMessage& message : posts) {
        PartitionMessageQueue::Post(message);
    }
}

void SendToPanel::TrackDrag(POINT cursor)
{
    const std::uint32_t flags = Flags();
    if ((flags & PartitionFeature::FixedPanel) != 0 && draggedWindow_.load() == nullptr) {
        return;
    }
    // Stays at the origin when there is no panel window, so the cursor is then used in screen
    // coordinates.
    RECT panel{};
    if (HWND window = panelWindow_.load()) {
        (void)Platform::GetWindowRect(window, &panel);
    }
    {
        std::lock_guard lock(panelLock_);
        TrackDragLocked(POINT{cursor.x - panel.left, cursor.y - panel.top}, flags);
    }
    FlushPosts();
}

void SendToPanel::TrackDragLocked(POINT client, std::uint32_t flags)
{
    // The reversed rectangle means no drop target; every pass starts from it so that a target from
    // the last cursor position does not linger.
    dropState_.dropRect = RECT{0, 0, -1, -1};
    dropState_.frameDropRect = RECT{0, 0, -1, -1};
    dropState_.screen = 0;
    // Frames are tried first, then the cell band, then the plain cells; the first that takes the
    // cursor ends the pass.
    if ((flags & PartitionFeature::ScreenFrames) != 0 && TrackFramesLocked(client)) {
        return;
    }
    if ((flags & PartitionFeature::CellBand) != 0 && TrackCellBandLocked(client)) {
        return;
    }
    const std::uint32_t hover = hoverCell_.load();
    // HitTestLocked shifts the point it is given, while TrackSpanLocked still needs `client` in
    // panel coordinates.
    POINT local = client;
    std::uint32_t hit = HitTestLocked(local);
    PanelSlot slot;
    PanelThumbnail record;
    const bool found = hit != 0 && slots_.Get(PackedDisplay(hit), slot) &&
                       GetThumbnailRecordLocked(PackedDisplay(hit), record) &&
                       static_cast<std::int32_t>(PackedCellNumber(hit)) < record.count;
    const bool leftOut = found && slot.layoutType == LayoutTypes::DefaultGrid &&
                         ((flags & PartitionFeature::BenQLine) != 0 || PartitionFeature::Has(flags, PartitionFeature::AsusLine));
    // A cell that cannot be chosen is handled just like empty space, so it also clears an earlier
    // highlight and preview.
    if (hit != 0 && (leftOut || !IsCellSelectable(hit))) {
        hit = 0;
    }
    if (hit == 0) {
        highlightVisible_ = false;
        spanChoice_.Reset();
        spanCell_ = 0;
        span_ = -1;
        // Redrawn and posted only when leaving a cell, not on every move over empty space.
        if (hover != 0) {
            hoverCell_ = 0;
            RedrawLocked();
            PostPreviewLocked(0);
        }
        return;
    }
    if (!found) {
        highlightVisible_ = false;
        if (hit != hover) {
            hoverCell_ = hit;
            RedrawLocked();
            PostPreviewLocked(hit);
        }
        return;
    }
    RECT cell = record.rects[PackedCellNumber(hit)];
    // Cell rectangles are stored relative to their slot: a left edge of 10 in a slot at 250
    // becomes 260 in the panel.
    OffsetRectBy(cell, slot.rect.left, slot.rect.top);
    // Still in the same cell, so there is no redraw or preview from here; only the span choice can
    // change as the cursor moves within it.
    if (hit == hover) {
        highlightVisible_ = true;
        if ((flags & PartitionFeature::SpanChoice) != 0) {
            TrackSpanLocked(hit, cell, client);
        }
        return;
    }
    SetHighlightLocked(cell);
    highlightVisible_ = true;
    // Highlight and hover cell are both updated before the redraw, so that it can show the new
    // state.
    hoverCell_ = hit;
    if ((flags & PartitionFeature::SpanChoice) != 0) {
        TrackSpanLocked(hit, cell, client);
    }
    RedrawLocked();
    PostPreviewLocked(hit);
}

// Tests the cell afresh at the drop position instead of relying on the last hover. The dragged
// window stays set, so ending the drag with SetDraggedWindow(nullptr) is up to the caller.
void SendToPanel::Drop(POINT cursor)
{
    RECT panel{};
    if (HWND window = panelWindow_.load()) {
        (void)Platform::GetWindowRect(window, &panel);
    }
    POINT client{cursor.x - panel.left, cursor.y - panel.top};
    const std::uint32_t hit = HitTest(client);
    if (hit != 0 && IsCellSelectable(hit) && partition_ != nullptr) {
        std::int32_t span = 0;
        {
            std::lock_guard lock(panelLock_);
            // -1 stands for no span chosen and is passed on as 0. The lock covers just this read
            // and is free again before the window is snapped.
            span = span_ == -1 ? 0 : span_;
        }
        partition_->SnapWindowAt(PackedDisplay(hit), PackedCellNumber(hit), static_cast<std::uint32_t>(span),
                                 draggedWindow_.load(), 0);
    }
    HideHighlight();
}

// Expresses a rectangle in panel coordinates as fractions of the slot less FrameSlotInset on each
// side. With an inner area starting at 260 and 200 wide, a rectangle from 310 to 410 gives x =
// 0.25 and width = 0.5. An unknown screen, or a slot too small for the inset, gives zeros.
FractionRect SendToPanel::ZoneFraction(std::uint32_t screen, const RECT& rect)
{
    FractionRect where{static_cast<std::int32_t>(screen), 0, 0, 0, 0};
    PanelSlot slot;
    if (!slots_.Get(screen, slot)) {
        return where;
    }
    const RECT inner{slot.rect.left + FrameSlotInset, slot.rect.top + FrameSlotInset,
                     slot.rect.right - FrameSlotInset, slot.rect.bottom - FrameSlotInset};
    const LONG w = inner.right - inner.left;
    const LONG h = inner.bottom - inner.top;
    if (w <= 0 || h <= 0) {
        return where;
    }
    where.x = static_cast<float>(rect.left - inner.left) / static_cast<float>(w);
    where.y = static_cast<float>(rect.top - inner.top) / static_cast<float>(h);
    where.width = static_cast<float>(rect.right - rect.left) / static_cast<float>(w);
    where.height = static_cast<float>(rect.bottom - rect.top) / static_cast<float>(h);
    return where;
}

PanelDropState SendToPanel::DropState() const
{
    std::lock_guard lock(panelLock_);
    return dropState_;
}

// hoverCell_ is not touched, so a cursor that stays in the same cell causes no new preview;
// SetDraggedWindow is what clears it.
void SendToPanel::ResetDropState()
{
    std::lock_guard lock(panelLock_);
    highlightVisible_ = false;
    dropState_ = PanelDropState{};
    span_ = -1;
    spanCell_ = 0;
    spanChoice_.Reset();
}

bool SendToPanel::HighlightVisible() const
{
    std::lock_guard lock(panelLock_);
    return highlightVisible_;
}

RECT SendToPanel::HighlightRect() const
{
    std::lock_guard lock(panelLock_);
    return highlightRect_;
}

// -1 while no span is chosen.
std::int32_t SendToPanel::Span() const
{
    std::lock_guard lock(panelLock_);
    return span_;
}

} // namespace Lumira
