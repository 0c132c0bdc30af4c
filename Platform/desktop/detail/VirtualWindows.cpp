/*
 * Answers window queries and messages for windows that exist only as records in the virtual
 * desktop. Reads take the current desktop and return copies or computed values; changes go through
 * `ChangeVirtualWindow`, which edits the record inside a desktop update. The stored normal
 * rectangle and show state are the source from which the visible rectangle and style are worked
 * out on each call. `SendToVirtualWindow` plays the part of the other application's window
 * procedure, including its delays and hangs, which it spends on the shared clock.
 */
#include "Platform/desktop/detail/VirtualWindows.h"

#include "Platform/core/Clock.h"
#include "Platform/core/LastError.h"
#include "Platform/desktop/CurrentDesktop.h"
#include "Platform/desktop/DesktopErrors.h"
#include "Platform/desktop/DpiAwareness.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/Monitors.h"
#include "Platform/desktop/RectMath.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowIcons.h"
#include "Platform/desktop/WindowMessages.h"

#include <algorithm>
#include <cstring>

namespace Platform::DesktopDetail {

namespace {

// Where Windows parks minimised windows.
constexpr RECT kMinimisedRect{-32000, -32000, -31840, -31972};

std::uintptr_t Key(HWND hwnd) { return reinterpret_cast<std::uintptr_t>(hwnd); }

// The nearest monitor is used, so a rectangle lying off every screen still gets a work area. If
// the monitor can't be read, the rectangle itself comes back.
RECT WorkAreaNear(const RECT& rect)
{
    MONITORINFOEXA info;
    if (!GetMonitorInfoA(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &info)) {
        return rect;
    }
    return info.rcWork;
}

// The size of every monitor together: what a window may grow to at most.
POINT DesktopExtent()
{
    RECT all{0, 0, 0, 0};
    // The first monitor replaces the zero rectangle instead of being merged with it; otherwise the
    // origin would count as covered even when no monitor reaches it.
    bool first = true;
    (void)EnumDisplayMonitors(nullptr, nullptr, [&](HMONITOR, HDC, RECT* r, LPARAM) {
        if (first) {
            all = *r;
            first = false;
        } else {
            all = RECT{std::min(all.left, r->left), std::min(all.top, r->top), std::max(all.right, r->right),
                       std::max(all.bottom, r->bottom)};
        }
        return TRUE;
    }, 0);
    // Adds 16 pixels to each dimension of the bounding box: monitors {0, 0, 1920, 1080} and {1920,
    // 0, 3840, 1080} give 3856 x 1096.
    return POINT{all.right - all.left + 16, all.bottom - all.top + 16};
}

// The text cut to `capacity` bytes with its zero, never inside a character.
LRESULT CopyText(const std::string& text, WPARAM capacity, char* buffer)
{
    if (capacity == 0 || buffer == nullptr) {
        return 0;
    }
    // `capacity` includes the terminating zero, so one byte is set aside for it.
    std::size_t count = std::min<std::size_t>(text.size(), capacity - 1);
    // A UTF-8 continuation byte has the form 10xxxxxx. If the first byte left out is one, the cut
    // is inside a character and moves back to its start: the bytes 61 C3 A9 with capacity 3 start
    // at count 2, see A9, and end at count 1.
    while (count > 0 && count < text.size() && (static_cast<unsigned char>(text[count]) & 0xC0) == 0x80) {
        --count;
    }
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return static_cast<LRESULT>(count);
}

} // namespace

// Tests the number range only; a handle inside it may still name no window.
bool IsVirtualHandle(HWND hwnd) { return Key(hwnd) >= kVirtualWindowFirst && Key(hwnd) < kVirtualWindowEnd; }

std::optional<DesktopWindow> VirtualWindow(HWND hwnd)
{
    if (!IsVirtualHandle(hwnd)) {
        return std::nullopt;
    }
    // The desktop is kept in a local because `FindWindow` returns a pointer into it; the record is
    // copied before it goes.
    const auto desktop = CurrentDesktop();
    if (const DesktopWindow* window = desktop->FindWindow(Key(hwnd))) {
        return *window;
    }
    return std::nullopt;
}

RECT VirtualWindowRect(const DesktopWindow& window)
{
    if (window.showCmd == SW_SHOWMINIMIZED) {
        return kMinimisedRect;
    }
    // A maximised child keeps its stored rectangle, since the work area applies to top-level
    // windows.
    if (window.showCmd == SW_SHOWMAXIMIZED && !(window.style & WS_CHILD)) {
        return WorkAreaNear(window.rect);
    }
    return window.rect;
}

DWORD VirtualWindowStyle(const DesktopWindow& window)
{
    // The stored minimise and maximise bits are dropped first, so the show state alone decides
    // them and a stale bit can't show through.
    DWORD style = window.style & ~(WS_MINIMIZE | WS_MAXIMIZE);
    if (window.showCmd == SW_SHOWMINIMIZED) {
        style |= WS_MINIMIZE;
    } else if (window.showCmd == SW_SHOWMAXIMIZED) {
        style |= WS_MAXIMIZE;
    }
    return style;
}

// A null parent has key 0, which is the parent value of a top-level record.
std::vector<HWND> VirtualTopLevelWindows() { return VirtualChildWindows(nullptr); }

std::vector<HWND> VirtualChildWindows(HWND parent)
{
    std::vector<HWND> found;
    const auto desktop = CurrentDesktop();
    // Handles come out in the order of the desktop's own list.
    for (const auto& window : desktop->windows) {
        if (window.parent == Key(parent)) {
            found.push_back(VirtualHandle(window.handle));
        }
    }
    return found;
}

BOOL ChangeVirtualWindow(HWND hwnd, const std::function<void(DesktopWindow&)>& change)
{
    bool found = false;
    // A handle that names no window leaves the file alone.
    if (VirtualWindow(hwnd)) {
        // A failed write still serves the change to this process.
        (void)UpdateCurrentDesktop([&](VirtualDesktop& desktop) {
            // Looked up again inside the update, because the window may have gone since the check
            // above. `found` is set only once the change has really been applied.
            if (DesktopWindow* window = desktop.FindWindow(Key(hwnd))) {
                change(*window);
                found = true;
            }
        });
    }
    if (!found) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

// The maximum is applied before the minimum, so the minimum wins if the two conflict. A maximum of
// zero or less means no limit on that axis.
SIZE TrackedSize(const DesktopWindow& window, const RECT& rect)
{
    const SIZE asked = RectSize(rect);
    LONG width = asked.cx;
    LONG height = asked.cy;
    UINT dpi = 96;
    const auto desktop = CurrentDesktop();
    const DesktopProcess* process = desktop->FindProcess(window.processId);
    // A window whose process isn't listed is treated like a DPI-unaware one. If the monitor's DPI
    // can't be read, 96 stays and the track sizes go unscaled.
    if (process == nullptr || process->dpiAwareness == PROCESS_DPI_UNAWARE) {
        UINT x = 96;
        UINT y = 96;
        if (SUCCEEDED(GetDpiForMonitor(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), MDT_EFFECTIVE_DPI, &x, &y))) {
            dpi = std::min(x, y);
        }
    }
    // Multiplies in 64 bits so a large track size can't overflow. At 144 DPI a minimum of 500
    // becomes 500 * 144 / 96 = 750.
    const auto scale = [dpi](LONG value) { return SaturatedLong(std::int64_t{value} * dpi / 96); };
    if (window.maxTrack.x > 0) {
        width = std::min(width, scale(window.maxTrack.x));
    }
    if (window.maxTrack.y > 0) {
        height = std::min(height, scale(window.maxTrack.y));
    }
    return SIZE{std::max(width, scale(window.minTrack.x)), std::max(height, scale(window.minTrack.y))};
}

bool SendToVirtualWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                         std::optional<UINT> timeoutMs, LRESULT* result)
{
    *result = 0;
    // Works on a copy taken before any delay, so a title changed during the sleep below isn't seen
    // by this call.
    const auto window = VirtualWindow(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    if (window->hung) {
        if (timeoutMs && !(flags & SMTO_ABORTIFHUNG)) {
            GetClock().SleepFor(Milliseconds(*timeoutMs));
        }
        SetLastError(ERROR_TIMEOUT);
        return false;
    }
    switch (message) {
    case WM_GETTEXT:
        if (window->textDelayMs > 0) {
            // A time-out equal to the delay still fails: with a delay of 200 ms, a limit of 200
            // sleeps 200 and times out, while 201 sleeps 200 and gets the text.
            if (timeoutMs && *timeoutMs <= window->textDelayMs) {
                GetClock().SleepFor(Milliseconds(*timeoutMs));
                SetLastError(ERROR_TIMEOUT);
                return false;
            }
            GetClock().SleepFor(Milliseconds(window->textDelayMs));
        }
        *result = CopyText(window->title, wParam, reinterpret_cast<char*>(lParam));
        return true;
    case WM_GETTEXTLENGTH:
        *result = static_cast<LRESULT>(window->title.size());
        // The full length in bytes, which can be more than `WM_GETTEXT` copies into a short
        // buffer.
        return true;
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        // A null structure is tolerated: the message counts as answered and nothing is written.
        if (info != nullptr) {
            const POINT extent = DesktopExtent();
            const RECT work = WorkAreaNear(window->rect);
            info->ptMaxSize = POINT{work.right - work.left, work.bottom - work.top};
            info->ptMaxPosition = POINT{0, 0};
            // Track sizes are reported as stored, without the DPI scaling of `TrackedSize`; a
            // missing maximum falls back to the extent of the desktop.
            info->ptMinTrackSize = window->minTrack;
            info->ptMaxTrackSize = POINT{window->maxTrack.x > 0 ? window->maxTrack.x : extent.x,
                                         window->maxTrack.y > 0 ? window->maxTrack.y : extent.y};
        }
        return true;
    }
    case WM_GETICON: {
        const WindowIconLoader loader = CurrentWindowIconLoader();
        // Every request other than `ICON_BIG` gets the 16-pixel size. With no loader or no icon on
        // the record the answer is 0.
        const int size = wParam == ICON_BIG ? 32 : 16;
        *result = loader && !window->icon.empty() ? reinterpret_cast<LRESULT>(loader(window->icon, size)) : 0;
        return true;
    }
    default:
        // Unknown messages count as answered, with the result 0 set at the top.
        return true;
    }
}

} // namespace Platform::DesktopDetail
