/*
 * Moves, sizes, shows and queries two kinds of window behind one set of calls. A virtual desktop
 * window is edited in a callback given to ChangeVirtualWindow, while one of this process is looked
 * up and edited in the shared state under its mutex. The setters log the outcome and report a bad
 * handle only after that lock is released. Placement rectangles are shifted by the monitor's work
 * area offset on the way in and shifted back on the way out, except for tool windows.
 */
#include "Platform/desktop/WindowPosition.h"

#include "Platform/core/LastError.h"
#include "Platform/desktop/DesktopErrors.h"
#include "Platform/desktop/OperationLog.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/Monitors.h"
#include "Platform/desktop/RectMath.h"
#include "Platform/desktop/detail/DesktopState.h"
#include "Platform/desktop/detail/VirtualWindows.h"

#include <mutex>

namespace Platform {

using DesktopDetail::DesktopState;
using DesktopDetail::WindowRecord;

namespace {

// Workspace coordinates start at the work area of the rectangle's monitor.
POINT WorkspaceOffset(const RECT& rect)
{
    MONITORINFOEXA info;
    // Without monitor data the offset is zero, so workspace and screen coordinates coincide.
    if (!GetMonitorInfoA(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &info)) {
        return POINT{};
    }
    // Measures the work area's corner from the monitor's own corner, not from the screen origin: a
    // monitor starting at 1920 with its work area at 1960 gives 40. Widening to 64 bits before
    // negating keeps the lowest LONG value from overflowing.
    return POINT{SaturatedSum(info.rcWork.left, -std::int64_t{info.rcMonitor.left}),
                 SaturatedSum(info.rcWork.top, -std::int64_t{info.rcMonitor.top})};
}

// Another application's window takes the size its track sizes allow.
void PlaceVirtual(DesktopWindow& window, RECT rect)
{
    // Only the size is limited. Left and top stay, so a limited window gives way at its right and
    // bottom edges.
    const SIZE size = DesktopDetail::TrackedSize(window, rect);
    window.rect = RectAt(rect.left, rect.top, size.cx, size.cy);
}

BOOL SetVirtualWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    return DesktopDetail::ChangeVirtualWindow(hwnd, [&](DesktopWindow& window) {
        // A minimised or maximised window keeps its state; its normal place moves.
        RECT rect = window.rect;
        // Moving keeps the size, and sizing then keeps the corner the move has set, so the move
        // comes first. A 200 by 100 window at (10, 10) moved to (50, 60) with SWP_NOSIZE ends at
        // (250, 160).
        if (!(flags & SWP_NOMOVE)) {
            const SIZE size = RectSize(rect);
            rect = RectAt(x, y, size.cx, size.cy);
        }
        if (!(flags & SWP_NOSIZE)) {
            rect = RectAt(rect.left, rect.top, width, height);
        }
        // Skipped when neither a move nor a size is asked for, so a call that only shows or raises
        // the window does not push its present size through the track limits.
        if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
            PlaceVirtual(window, rect);
        }
        // Of insertAfter only the top-most setting is used; any other value, HWND_TOP included,
        // changes nothing here.
        if (!(flags & SWP_NOZORDER)) {
            if (insertAfter == HWND_TOPMOST) {
                window.exStyle |= WS_EX_TOPMOST;
            } else if (insertAfter == HWND_NOTOPMOST) {
                window.exStyle &= ~WS_EX_TOPMOST;
            }
        }
        // If both flags are given, showing wins.
        if (flags & SWP_SHOWWINDOW) {
            window.style |= WS_VISIBLE;
        } else if (flags & SWP_HIDEWINDOW) {
            window.style &= ~WS_VISIBLE;
        }
    });
}

BOOL SetVirtualWindowPlacement(HWND hwnd, const WINDOWPLACEMENT& placement)
{
    return DesktopDetail::ChangeVirtualWindow(hwnd, [&](DesktopWindow& window) {
        RECT rect = placement.rcNormalPosition;
        if (!(window.exStyle & WS_EX_TOOLWINDOW)) {
            const POINT offset = WorkspaceOffset(rect);
            rect = RectMovedBy(rect, offset.x, offset.y);
        }
        PlaceVirtual(window, rect);
        window.placementFlags = placement.flags;
        switch (placement.showCmd) {
        // Leaves before the show command is stored, so a maximised window hidden this way still
        // counts as maximised. Its new rectangle and flags are already in place.
        case SW_HIDE:
            window.style &= ~WS_VISIBLE;
            return;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMINNOACTIVE:
            window.showCmd = SW_SHOWMINIMIZED;
            break;
        case SW_SHOWMAXIMIZED:
            window.showCmd = SW_SHOWMAXIMIZED;
            break;
        // All remaining commands, such as SW_SHOWNOACTIVATE and SW_RESTORE, end a minimised or
        // maximised state.
        default:
            window.showCmd = SW_SHOWNORMAL;
            break;
        }
        window.style |= WS_VISIBLE;
    });
}

} // namespace

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    DesktopState& state = DesktopDetail::State();
    bool done = false;
    bool hidden = false; // shown until now
    if (DesktopDetail::IsVirtualHandle(hwnd)) {
        done = SetVirtualWindowPos(hwnd, insertAfter, x, y, width, height, flags);
    } else {
        std::lock_guard lock(state.mutex);
        // A window whose destruction has begun counts as gone, so the call fails as for an unknown
        // handle.
        if (WindowRecord* window = state.Find(hwnd); window && !window->destroying) {
            if (!(flags & SWP_NOMOVE)) {
                const SIZE size = RectSize(window->rect);
                window->rect = RectAt(x, y, size.cx, size.cy);
            }
            if (!(flags & SWP_NOSIZE)) {
                window->rect = RectAt(window->rect.left, window->rect.top, width, height);
            }
            if (!(flags & SWP_NOZORDER)) {
                if (insertAfter == HWND_TOPMOST) {
                    window->exStyle |= WS_EX_TOPMOST;
                } else if (insertAfter == HWND_NOTOPMOST) {
                    window->exStyle &= ~WS_EX_TOPMOST;
                }
            }
            if (flags & SWP_SHOWWINDOW) {
                window->visible = true;
            } else if (flags & SWP_HIDEWINDOW) {
                // Remembers whether this call is the one that hid the window, so hiding a hidden
                // window again notifies nobody.
                hidden = window->visible;
                window->visible = false;
            }
            // Comes after the rectangle and visibility are final, and while the lock is still
            // held, so it judges the window's new state.
            DesktopDetail::WakeIfPaintDueLocked(*window);
            done = true;
        }
    }
    // Runs outside the locked block because change handlers are promised that no desktop lock is
    // held.
    if (hidden) {
        DesktopDetail::WindowChanged(hwnd, WindowChange::Hidden);
    }
    RecordDesktopOperation({.operation = "SetWindowPos",
                            .hwnd = hwnd,
                            .message = flags,
                            .wParam = reinterpret_cast<WPARAM>(insertAfter),
                            .succeeded = done});
    if (!done) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement)
{
    if (placement == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DesktopState& state = DesktopDetail::State();
    bool done = false;
    if (DesktopDetail::IsVirtualHandle(hwnd)) {
        // The callback applies the show command as well, so this branch returns without calling
        // ShowWindow.
        done = SetVirtualWindowPlacement(hwnd, *placement);
        RecordDesktopOperation({.operation = "SetWindowPlacement",
                                .hwnd = hwnd,
                                .message = placement->showCmd,
                                .succeeded = done});
        if (!done) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        }
        return done ? TRUE : FALSE;
    }
    // As for other windows, a placement is in workspace coordinates.
    const POINT offset = WorkspaceOffset(placement->rcNormalPosition);
    {
        std::lock_guard lock(state.mutex);
        if (WindowRecord* window = state.Find(hwnd); window && !window->destroying) {
            // The tool window test needs the record and so waits for the lock; the offset worked
            // out beforehand goes unused for such a window.
            window->rect = (window->exStyle & WS_EX_TOOLWINDOW)
                               ? placement->rcNormalPosition
                               : RectMovedBy(placement->rcNormalPosition, offset.x, offset.y);
            done = true;
        }
    }
    RecordDesktopOperation({.operation = "SetWindowPlacement",
                            .hwnd = hwnd,
                            .message = placement->showCmd,
                            .succeeded = done});
    if (!done) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Called once the lock is released and the new rectangle is stored. Its result is the earlier
    // visibility, not success, so it is not passed on.
    ShowWindow(hwnd, static_cast<int>(placement->showCmd));
    return TRUE;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement)
{
    if (placement == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RECT normal;
    DWORD exStyle = 0;
    UINT showCmd = SW_SHOWNORMAL;
    UINT flags = 0;
    if (auto other = DesktopDetail::VirtualWindow(hwnd)) {
        normal = other->rect;
        exStyle = other->exStyle;
        showCmd = other->showCmd;
        flags = other->placementFlags;
    } else {
        DesktopState& state = DesktopDetail::State();
        std::lock_guard lock(state.mutex);
        const WindowRecord* window = state.Find(hwnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        normal = window->rect;
        exStyle = window->exStyle;
        // Minimised is tested first, so it wins when both style bits are set. The flags stay 0 for
        // this process's windows.
        showCmd = (window->style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                  : (window->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                                                  : SW_SHOWNORMAL;
    }
    if (!(exStyle & WS_EX_TOOLWINDOW)) {
        const POINT offset = WorkspaceOffset(normal);
        // Takes off what SetWindowPlacement adds. With an offset of 40, a left edge of 100 is
        // reported as 60, and setting 60 leads back to 100 as long as both rectangles resolve to
        // the same monitor.
        normal = RectMovedBy(normal, -std::int64_t{offset.x}, -std::int64_t{offset.y});
    }
    // The caller's length is overwritten, not checked.
    placement->length = sizeof(WINDOWPLACEMENT);
    placement->flags = flags;
    placement->showCmd = showCmd;
    // Both positions are fixed values and say nothing about this window.
    placement->ptMinPosition = POINT{-1, -1};
    placement->ptMaxPosition = POINT{-1, -1};
    placement->rcNormalPosition = normal;
    return TRUE;
}

// Another application's window tells its state by its show command, one of ours by its style.
static BOOL IsShownAs(HWND hwnd, UINT showCmd, DWORD style)
{
    if (auto other = DesktopDetail::VirtualWindow(hwnd)) {
        return other->showCmd == showCmd ? TRUE : FALSE;
    }
    DesktopState& state = DesktopDetail::State();
    std::lock_guard lock(state.mutex);
    const WindowRecord* window = state.Find(hwnd);
    // An unknown handle answers FALSE, and the last error is not set for it.
    return window && (window->style & style) != 0 ? TRUE : FALSE;
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD, BOOL, DWORD)
{
    if (rect == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

BOOL IsIconic(HWND hwnd) { return IsShownAs(hwnd, SW_SHOWMINIMIZED, WS_MINIMIZE); }

BOOL IsZoomed(HWND hwnd) { return IsShownAs(hwnd, SW_SHOWMAXIMIZED, WS_MAXIMIZE); }

BOOL OpenIcon(HWND hwnd)
{
    DesktopState& state = DesktopDetail::State();
    bool done = false;
    if (DesktopDetail::IsVirtualHandle(hwnd)) {
        done = DesktopDetail::ChangeVirtualWindow(hwnd, [](DesktopWindow& window) {
            // Only a minimised window changes state; a maximised one stays so and is merely made
            // visible.
            if (window.showCmd == SW_SHOWMINIMIZED) {
                window.showCmd = SW_SHOWNORMAL;
            }
            window.style |= WS_VISIBLE;
        });
    } else {
        std::lock_guard lock(state.mutex);
        if (WindowRecord* window = state.Find(hwnd); window && !window->destroying) {
            // WS_MAXIMIZE is left alone, so a window carrying both bits reads as maximised
            // afterwards.
            window->style &= ~WS_MINIMIZE;
            window->visible = true;
            done = true;
        }
    }
    RecordDesktopOperation({.operation = "OpenIcon", .hwnd = hwnd, .succeeded = done});
    if (!done) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

} // namespace Platform
