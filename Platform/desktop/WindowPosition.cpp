#include "Platform/desktop/WindowPosition.h"

#include "Platform/core/LastError.h"
#include "Platform/desktop/DesktopErrors.h"
#include "Platform/desktop/OperationLog.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/detail/DesktopState.h"

#include <mutex>

namespace Platform {

using DesktopDetail::DesktopState;
using DesktopDetail::WindowRecord;

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    DesktopState& state = DesktopDetail::State();
    bool done = false;
    {
        std::lock_guard lock(state.mutex);
        if (WindowRecord* window = state.Find(hwnd); window && !window->destroying) {
            if (!(flags & SWP_NOMOVE)) {
                const LONG w = window->rect.right - window->rect.left;
                const LONG h = window->rect.bottom - window->rect.top;
                window->rect = RECT{x, y, x + w, y + h};
            }
            if (!(flags & SWP_NOSIZE)) {
                window->rect.right = window->rect.left + width;
                window->rect.bottom = window->rect.top + height;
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
                window->visible = false;
            }
            done = true;
        }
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
    {
        std::lock_guard lock(state.mutex);
        if (WindowRecord* window = state.Find(hwnd); window && !window->destroying) {
            window->rect = placement->rcNormalPosition;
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
    ShowWindow(hwnd, static_cast<int>(placement->showCmd));
    return TRUE;
}

BOOL IsIconic(HWND hwnd)
{
    DesktopState& state = DesktopDetail::State();
    std::lock_guard lock(state.mutex);
    const WindowRecord* window = state.Find(hwnd);
    return window && (window->style & WS_MINIMIZE) != 0 ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd)
{
    DesktopState& state = DesktopDetail::State();
    std::lock_guard lock(state.mutex);
    const WindowRecord* window = state.Find(hwnd);
    return window && (window->style & WS_MAXIMIZE) != 0 ? TRUE : FALSE;
}

BOOL OpenIcon(HWND hwnd)
{
    DesktopState& state = DesktopDetail::State();
    bool done = false;
    {
        std::lock_guard lock(state.mutex);
        if (WindowRecord* window = state.Find(hwnd); window && !window->destroying) {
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
