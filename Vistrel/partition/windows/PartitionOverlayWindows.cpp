/*
 * Makes the layered preview window and the grid windows and keeps the state they share. Create
 * makes them all from one window class; grid windows are then switched to GridProcedure, which
 * paints the partition manager's cells or, while customising with an editor procedure set, hands
 * the messages to that editor. Keys and clicks that dismiss a window are posted to the partition
 * message queue instead of being acted on here. The mutex guards the handles; the flags are
 * atomics, so the window procedures read them without locking.
 */
#include "Vistrel/partition/windows/PartitionOverlayWindows.h"

#include "Vistrel/partition/dispatch/PartitionMessageQueue.h"
#include "Vistrel/partition/dispatch/PartitionMessages.h"
#include "Vistrel/partition/IPartitionManager.h"
#include "Vistrel/partition/PartitionFeatures.h"
#include "Vistrel/partition/windows/CustomGridEditor.h"

#include "Vistrel/core/diagnostics/DebugPrint.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/Painting.h"
#include "Platform/desktop/TouchInput.h"
#include "Platform/desktop/Window.h"
#include "Platform/gdiplus/GdiDrawing.h"
#include "Platform/gdiplus/GdiObjects.h"
#include "Platform/gdiplus/GdiSurfaces.h"
#include "Platform/gdiplus/LayeredWindows.h"
#include "Platform/gdiplus/WindowPainting.h"

#include <atomic>
#include <mutex>

namespace Lumira::PartitionOverlay {

namespace {

struct State {
    std::mutex mutex;
    HWND preview = nullptr;
    std::map<HWND, std::uint32_t> grids;
    std::atomic<WNDPROC> editor{nullptr};
    // The partition plug-in's feature word when the windows were made.
    std::atomic<std::uint32_t> featureFlags{0};
    std::atomic<bool> previewShown{false};
    std::atomic<bool> customising{false};
    std::atomic<bool> pendingClick{false};
};

State& TheState()
{
    static State state;
    static const bool registered = (Platform::RegisterProcessReset([] {
                                        State& s = TheState();
                                        std::lock_guard lock(s.mutex);
                                        // The reset only forgets the handles; it does not destroy
                                        // the windows.
                                        s.preview = nullptr;
                                        s.grids.clear();
                                        s.editor = nullptr;
                                        s.featureFlags = 0;
                                        s.previewShown = false;
                                        s.customising = false;
                                        s.pendingClick = false;
                                    }),
                                    true);
    (void)registered;
    return state;
}

bool IsDismissal(UINT message)
{
    return message == WM_KEYDOWN || message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN;
}

// With raw touch the windows take fine touch input from their creation on,
// so the grid editor gets WM_TOUCH rather than gestures.
bool WantsTouch() { return (TheState().featureFlags.load() & PartitionFeature::RawTouch) != 0; }

void FollowTouchLifetime(HWND window, UINT message)
{
    if (message == WM_CREATE && WantsTouch()) {
        if (!Platform::RegisterTouchWindow(window, TWF_FINETOUCH)) {
            DebugPrintW("[PartitionOverlay] the window was not registered for touch\n");
        }
    } else if (message == WM_DESTROY && WantsTouch()) {
        (void)Platform::UnregisterTouchWindow(window);
    }
}

// The class procedure: the preview window's, and every grid window's until it is sub-classed.
LRESULT PreviewProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Grid windows get their WM_CREATE here too, as they are sub-classed only after creation.
    FollowTouchLifetime(window, message);
    if (message == WM_PAINT) {
        // The class brush fills the window.
        PAINTSTRUCT paint;
        (void)Platform::BeginPaint(window, &paint);
        Platform::EndPaint(window, &paint);
        return 0;
    }
    if (IsDismissal(message)) {
        PartitionMessageQueue::Post({DP_MSG_PREVIEW_CELL, 0, 0, 0});
        return 0;
    }
    return Platform::DefWindowProc(window, message, wParam, lParam);
}

void PaintGrid(HWND window)
{
    // A copy of the cells: the message thread may replace them while we draw.
    std::vector<RECT> cells;
    // Without a manager the cells stay empty, but BeginPaint and EndPaint still run: a window left
    // unvalidated would get WM_PAINT again and again.
    if (std::shared_ptr<IPartitionManager> manager = CurrentPartitionManager()) {
        cells = manager->GridRectsOf(DisplayOfGridWindow(window));
    }
    PAINTSTRUCT paint;
    HDC dc = Platform::BeginPaint(window, &paint);
    if (dc != nullptr) {
        HPEN pen = Platform::CreatePen(PS_SOLID, GridPenWidth, GridPenColour);
        HGDIOBJ old = Platform::SelectObject(dc, pen);
        // Rectangle also fills the inside with the DC's default white brush, so a later cell
        // covers an earlier one where they overlap.
        for (const RECT& cell : cells) {
            (void)Platform::Rectangle(dc, cell.left, cell.top, cell.right, cell.bottom);
        }
        (void)Platform::SelectObject(dc, old);
        (void)Platform::DeleteObject(pen);
    }
    Platform::EndPaint(window, &paint);
}

LRESULT GridProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Touch ends before the editor branch, which would otherwise take WM_DESTROY and return.
    // WM_CREATE needs no case here, since the class procedure has already seen it.
    if (message == WM_DESTROY) {
        FollowTouchLifetime(window, message);
    }
    State& s = TheState();
    if (s.customising.load()) {
        // Customising without an editor procedure falls through to the normal grid behaviour.
        if (WNDPROC editor = s.editor.load()) {
            return editor(window, message, wParam, lParam);
        }
    }
    if (message == WM_PAINT) {
        PaintGrid(window);
        return 0;
    }
    if (IsDismissal(message)) {
        PartitionMessageQueue::Post({DP_MSG_HIDE_GRIDS, 0, 0, 0});
        return 0;
    }
    return Platform::DefWindowProc(window, message, wParam, lParam);
}

HWND MakeOverlayWindow(HWND owner)
{
    HWND window = Platform::CreateWindowEx(WS_EX_LAYERED, ClassName, WindowTitle, WS_POPUP, 0, 0, 0, 0, owner,
                                           nullptr, nullptr, nullptr);
    // A layered window is not drawn until its attributes are set; the colour key 0 has no effect,
    // as only LWA_ALPHA is given.
    if (window != nullptr) {
        (void)Platform::SetLayeredWindowAttributes(window, 0, Alpha, LWA_ALPHA);
    }
    return window;
}

} // namespace

HWND Create(HWND owner, bool withGrids, std::uint32_t featureFlags)
{
    State& s = TheState();
    {
        // The lock covers only the bookkeeping and is released before windows are made, since
        // creation calls the window procedure on this thread.
        std::lock_guard lock(s.mutex);
        // While the preview lives, a repeated Create changes nothing: new flags and withGrids are
        // ignored.
        if (s.preview != nullptr && Platform::IsWindow(s.preview)) {
            return s.preview;
        }
        // Set before the windows are made: WM_CREATE arrives inside CreateWindowEx, and its
        // handler reads this word to decide on touch.
        s.featureFlags = featureFlags;
        // Windows of an ended window thread are gone.
        std::erase_if(s.grids, [](const auto& entry) { return !Platform::IsWindow(entry.first); });
    }
    WNDCLASSEX windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = PreviewProcedure;
    // Once registered, the class owns the brush; if registration fails it is still ours and is
    // deleted below.
    windowClass.hbrBackground = Platform::CreateSolidBrush(BackgroundColour);
    windowClass.lpszClassName = ClassName;
    if (Platform::RegisterClassEx(windowClass) == 0) {
        // Registered by an earlier start in this process: that class is used.
        (void)Platform::DeleteObject(windowClass.hbrBackground);
    }
    HWND preview = MakeOverlayWindow(nullptr);
    if (preview == nullptr) {
        DebugPrintW("[PartitionOverlay::Create] the preview window was not created\n");
        return nullptr;
    }
    std::map<HWND, std::uint32_t> made;
    if (withGrids) {
        // Indexes are display numbers from 1, which leaves 0 for "not a grid window" in
        // DisplayOfGridWindow. A window that cannot be made leaves a gap instead of shifting the
        // later numbers.
        for (std::uint32_t index = 1; index <= GridWindowCount; ++index) {
            HWND grid = MakeOverlayWindow(owner);
            if (grid == nullptr) {
                continue;
            }
            (void)Platform::SetWindowLongPtr(grid, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GridProcedure));
            made.emplace(grid, index);
        }
    }
    // Published under one lock, so a reader of the map does not see half a set.
    std::lock_guard lock(s.mutex);
    s.preview = preview;
    for (const auto& entry : made) {
        s.grids.insert(entry);
    }
    return preview;
}

// UpdateWindow has WM_PAINT handled at once, and PaintGrid takes the mutex, so this must not be
// called with the mutex held.
void Redraw(HWND grid)
{
    (void)Platform::InvalidateRect(grid, nullptr, TRUE);
    (void)Platform::UpdateWindow(grid);
}

HWND PreviewWindow()
{
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    return s.preview;
}

// A snapshot: callers can walk it without the lock, but a window in it may be gone by then.
std::map<HWND, std::uint32_t> GridWindows()
{
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    return s.grids;
}

HWND GridWindowOf(std::uint32_t display)
{
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    for (const auto& [window, index] : s.grids) {
        if (index == display) {
            return window;
        }
    }
    return nullptr;
}

HWND FirstGridWindow()
{
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    // The first in handle order, which need not be display 1.
    return s.grids.empty() ? nullptr : s.grids.begin()->first;
}

std::uint32_t DisplayOfGridWindow(HWND window)
{
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    const auto found = s.grids.find(window);
    return found == s.grids.end() ? 0 : found->second;
}

// Returns the former value, so a caller can tell whether its call changed anything.
bool ExchangePreviewShown(bool shown) { return TheState().previewShown.exchange(shown); }
bool Customising() { return TheState().customising.load(); }
bool ExchangeCustomising(bool customising) { return TheState().customising.exchange(customising); }
void SetGridEditorProcedure(WNDPROC procedure) { TheState().editor = procedure; }
void SetPendingClick() { TheState().pendingClick = true; }
// Reads and clears in one step, so one pending click is taken once even by two callers.
bool TakePendingClick() { return TheState().pendingClick.exchange(false); }

} // namespace Lumira::PartitionOverlay
