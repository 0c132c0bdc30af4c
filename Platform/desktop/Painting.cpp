/*
 * Tracks which windows need painting and which part of them. Showing or resizing a window is not
 * reported here as an event; SyncPaintLocked compares the window with what it saw last and marks
 * it invalid when they differ, so the functions that use the paint state call it first.
 * InvalidateRect adds to the update rectangle and wakes the window's thread, WindowToPaintLocked
 * picks a window for a thread, and TakeUpdateRegion hands the region over and makes the window
 * valid. Functions ending in Locked work on shared window records and expect the desktop mutex to
 * be held.
 */
#include "Platform/desktop/Painting.h"

#include "Platform/core/LastError.h"
#include "Platform/desktop/DesktopErrors.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/RectMath.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowMessages.h"
#include "Platform/desktop/detail/DesktopState.h"
#include "Platform/desktop/detail/VirtualWindows.h"

#include <algorithm>
#include <atomic>

namespace Platform {

using namespace DesktopDetail;

namespace {

// Constant-initialised, so a handler set by another static initialiser is not overwritten later.
constinit std::atomic<DefaultPaintHandler> installedHandler{nullptr};

// The bounding box of both, so it may cover more than was invalidated: {0, 0, 10, 10} and {50, 50,
// 60, 60} give {0, 0, 60, 60}. An empty side is skipped, or its coordinates would stretch the box.
RECT Union(const RECT& a, const RECT& b)
{
    if (a.right <= a.left || a.bottom <= a.top) {
        return b;
    }
    if (b.right <= b.left || b.bottom <= b.top) {
        return a;
    }
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

RECT Clip(const RECT& rect, SIZE size)
{
    RECT clipped{std::max<LONG>(rect.left, 0), std::max<LONG>(rect.top, 0), std::min<LONG>(rect.right, size.cx),
                 std::min<LONG>(rect.bottom, size.cy)};
    // Whatever falls wholly outside becomes the zero rectangle. {-5, -5, 20, 20} on a 10 by 10
    // window gives {0, 0, 10, 10}.
    return clipped.right <= clipped.left || clipped.bottom <= clipped.top ? RECT{} : clipped;
}

SIZE ClientSize(const WindowRecord& window)
{
    const SIZE size = RectSize(window.rect);
    return SIZE{std::max<LONG>(size.cx, 0), std::max<LONG>(size.cy, 0)};
}

// Wakes the window's thread, which may be waiting for messages.
void WakeLocked(WindowRecord& window)
{
    // InvalidateRect arrives here with the desktop mutex held, so the lock order is desktop first,
    // then queue; taking them the other way round elsewhere could deadlock.
    if (window.queue) {
        std::lock_guard lock(window.queue->mutex);
        window.queue->NotifyLocked();
    }
}

} // namespace

namespace DesktopDetail {

bool SyncPaintLocked(WindowRecord& window)
{
    const bool shown = window.visible && !(window.style & WS_MINIMIZE) && !window.messageOnly && !window.destroying;
    const SIZE size = ClientSize(window);
    // A window that just became visible, or changed size while visible, must be painted whole,
    // which replaces any smaller update rectangle.
    if (shown && (!window.paintShown || size != window.paintSize)) {
        window.invalid = true;
        window.erase = true;
        window.update = RECT{0, 0, size.cx, size.cy};
    }
    // Stored for hidden windows too, so the next showing counts as a change.
    window.paintShown = shown;
    window.paintSize = size;
    return shown && window.invalid;
}

void WakeIfPaintDueLocked(WindowRecord& window)
{
    if (SyncPaintLocked(window)) {
        WakeLocked(window);
    }
}

// Returns the first due window in the map's order and leaves it invalid, so the same window comes
// back until something validates it. Null `candidates` admits each window of the thread.
HWND WindowToPaintLocked(DWORD threadId, const std::set<HWND>* candidates)
{
    for (auto& [key, window] : State().windows) {
        if (window.threadId != threadId || (candidates && !candidates->contains(window.handle))) {
            continue;
        }
        if (SyncPaintLocked(window)) {
            return window.handle;
        }
    }
    return nullptr;
}

} // namespace DesktopDetail

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    if (IsVirtualHandle(hwnd)) {
        return VirtualWindow(hwnd) ? TRUE : Outcome(ERROR_INVALID_WINDOW_HANDLE);
    }
    DesktopState& state = State();
    std::lock_guard lock(state.mutex);
    WindowRecord* window = state.Find(hwnd);
    if (!window) {
        return Outcome(ERROR_INVALID_WINDOW_HANDLE);
    }
    SyncPaintLocked(*window);
    const SIZE size = ClientSize(*window);
    const RECT whole{0, 0, size.cx, size.cy};
    const RECT added = rect ? Clip(*rect, size) : whole;
    // A rectangle that is empty after clipping changes nothing and wakes nobody.
    if (added.right > added.left && added.bottom > added.top) {
        window->update = window->invalid ? Union(window->update, added) : added;
        window->invalid = true;
        // Once asked for, erasing stays due until the region is taken, even if later calls pass
        // FALSE.
        window->erase = window->erase || erase != FALSE;
        WakeLocked(*window);
    }
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT*)
{
    return TakeUpdateRegion(hwnd) ? TRUE : Outcome(ERROR_INVALID_WINDOW_HANDLE);
}

BOOL UpdateWindow(HWND hwnd)
{
    bool due = false;
    {
        DesktopState& state = State();
        std::lock_guard lock(state.mutex);
        WindowRecord* window = state.Find(hwnd);
        if (!window) {
            return IsVirtualHandle(hwnd) && VirtualWindow(hwnd) ? TRUE : Outcome(ERROR_INVALID_WINDOW_HANDLE);
        }
        due = SyncPaintLocked(*window);
    }
    // Sent only after the lock's scope has ended: handling WM_PAINT leads to calls such as
    // TakeUpdateRegion, which lock the same mutex.
    if (due) {
        SendMessage(hwnd, WM_PAINT, 0, 0);
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL)
{
    DesktopState& state = State();
    std::lock_guard lock(state.mutex);
    WindowRecord* window = state.Find(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    SyncPaintLocked(*window);
    if (rect) {
        *rect = window->invalid ? window->update : RECT{};
    }
    return window->invalid ? TRUE : FALSE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    RECT bounds;
    if (!rect || !GetWindowRect(hwnd, &bounds)) {
        if (rect) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        }
        return FALSE;
    }
    const SIZE size = RectSize(bounds);
    *rect = RECT{0, 0, std::max<LONG>(size.cx, 0), std::max<LONG>(size.cy, 0)};
    return TRUE;
}

std::optional<UpdateRegion> TakeUpdateRegion(HWND hwnd)
{
    DesktopState& state = State();
    std::lock_guard lock(state.mutex);
    WindowRecord* window = state.Find(hwnd);
    if (!window) {
        return std::nullopt;
    }
    // A pending show or resize has to be absorbed before the flags are cleared; otherwise the next
    // check would find the window invalid again straight after it was painted.
    SyncPaintLocked(*window);
    UpdateRegion region{window->invalid, window->invalid ? window->update : RECT{}, window->invalid && window->erase};
    window->invalid = false;
    window->erase = false;
    window->update = RECT{};
    return region;
}

void SetDefaultPaintHandler(DefaultPaintHandler handler) { installedHandler.store(handler); }

namespace DesktopDetail {

// The fallback still takes the region, because a window left invalid would be given WM_PAINT again
// and again.
void DefaultPaint(HWND hwnd)
{
    if (const DefaultPaintHandler handler = installedHandler.load()) {
        handler(hwnd);
    } else {
        (void)TakeUpdateRegion(hwnd);
    }
}

} // namespace DesktopDetail

} // namespace Platform
