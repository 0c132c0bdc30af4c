/*
 * Answers the Win32 monitor calls from the simulated machine and the virtual desktop.
 * DesktopMonitors builds a new list for each call that needs one, out of the outputs of the
 * non-software adapters and the taskbars that shrink their work areas, so no monitor state is kept
 * here between calls. The lookups hand over to each other: a window becomes a rectangle, a
 * rectangle that overlaps nothing becomes its centre point, and the point is tested against each
 * monitor. Rectangles are half-open: the right and bottom edges lie just outside.
 */
#include "Platform/desktop/Monitors.h"

#include "Platform/desktop/CurrentDesktop.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/detail/VirtualWindows.h"
#include "Platform/machine/CurrentMachine.h"

#include "Platform/core/LastError.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace Platform {

namespace {

constexpr std::uintptr_t kHandleBase = 0x10000;

struct DesktopMonitor {
    HMONITOR handle;
    MONITORINFOEXA info;
};

bool IsTaskbarClass(const std::string& className)
{
    return className == "Shell_TrayWnd" || className == "Shell_SecondaryTrayWnd";
}

// The work area: the monitor less each visible taskbar docked along one of its edges.
RECT WorkArea(const RECT& monitor, const VirtualDesktop& desktop)
{
    // Each bar is compared with the monitor's full rectangle, not with what earlier bars left, so
    // the order of the windows does not matter. On a monitor from 0 to 1080, a full-width bar from
    // 1040 to 1080 sets the bottom to 1040. A bar that covers the whole monitor fits none of the
    // four cases and takes nothing away.
    RECT work = monitor;
    for (const auto& window : desktop.windows) {
        if (!IsTaskbarClass(window.className) || !(window.style & WS_VISIBLE) || window.parent != 0) {
            continue;
        }
        const RECT& bar = window.rect;
        const bool across = bar.left <= monitor.left && bar.right >= monitor.right;
        const bool down = bar.top <= monitor.top && bar.bottom >= monitor.bottom;
        if (across && bar.top > monitor.top && bar.top < monitor.bottom && bar.bottom >= monitor.bottom) {
            work.bottom = std::min(work.bottom, bar.top);
        } else if (across && bar.bottom > monitor.top && bar.bottom < monitor.bottom && bar.top <= monitor.top) {
            work.top = std::max(work.top, bar.bottom);
        } else if (down && bar.right > monitor.left && bar.right < monitor.right && bar.left <= monitor.left) {
            work.left = std::max(work.left, bar.right);
        } else if (down && bar.left > monitor.left && bar.left < monitor.right && bar.right >= monitor.right) {
            work.right = std::min(work.right, bar.left);
        }
    }
    return work;
}

// The handle is fixed by the source's position, so it stays the same while the machine does.
std::vector<DesktopMonitor> DesktopMonitors()
{
    const auto desktop = CurrentDesktop();
    std::vector<DesktopMonitor> monitors;
    const auto machine = CurrentMachine();
    std::uintptr_t ordinal = 0;
    for (const auto& adapter : machine->adapters) {
        if (adapter.software) {
            continue;
        }
        for (const auto& output : adapter.outputs) {
            // Counted before the attachment test, so detaching one output does not renumber those
            // after it. If the first output is detached, the second still gets 0x10002.
            ++ordinal;
            if (!output.attachedToDesktop || output.monitors.empty()) {
                continue;
            }
            DesktopMonitor monitor{reinterpret_cast<HMONITOR>(kHandleBase + ordinal), {}};
            monitor.info.rcMonitor = output.desktop;
            monitor.info.rcWork = WorkArea(output.desktop, *desktop);
            monitor.info.dwFlags = output.primary ? MONITORINFOF_PRIMARY : 0;
            monitor.info.szDevice = output.deviceName;
            monitors.push_back(monitor);
        }
    }
    return monitors;
}

// Strict comparisons keep neighbours apart: 0 to 1920 and 1920 to 3840 share an edge but do not
// intersect.
bool Intersects(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// How far `v` lies outside [low, high), in 64 bits; no gap of two LONGs
// exceeds 2^32, and one is held below it so that its square fits.
std::uint64_t Gap(LONG v, LONG low, LONG high)
{
    // The last coordinate inside is high - 1, hence the + 1. For [0, 1920), 1919 gives 0, 1920
    // gives 1 and -5 gives 5.
    const std::int64_t gap = v < low ? std::int64_t{low} - v : (v >= high ? std::int64_t{v} - high + 1 : 0);
    return static_cast<std::uint64_t>(std::min<std::int64_t>(gap, std::numeric_limits<std::uint32_t>::max()));
}

// Exact for any point a desktop can hold; the sum is held to the largest value.
std::uint64_t DistanceSquared(const RECT& r, POINT p)
{
    const std::uint64_t dx = Gap(p.x, r.left, r.right);
    const std::uint64_t dy = Gap(p.y, r.top, r.bottom);
    const std::uint64_t x2 = dx * dx;
    const std::uint64_t y2 = dy * dy;
    // The test subtracts because the sum itself could wrap round and make a far monitor look near.
    // Gaps of 3 and 4 give 25.
    return x2 > std::numeric_limits<std::uint64_t>::max() - y2 ? std::numeric_limits<std::uint64_t>::max() : x2 + y2;
}

} // namespace

BOOL EnumDisplayMonitors(HDC dc, const RECT* clip, const MONITORENUMPROC& callback, LPARAM data)
{
    if (!callback) {
        return FALSE;
    }
    // The list is complete before the first callback, so the walk is unaffected if a callback
    // changes the desktop.
    for (auto& monitor : DesktopMonitors()) {
        if (clip && !Intersects(*clip, monitor.info.rcMonitor)) {
            continue;
        }
        // The callback gets a pointer to this copy, which it may overwrite freely.
        RECT rect = monitor.info.rcMonitor;
        if (!callback(monitor.handle, dc, &rect, data)) {
            break;
        }
    }
    return TRUE;
}

BOOL GetMonitorInfoA(HMONITOR handle, MONITORINFOEXA* info)
{
    if (!info) {
        return FALSE;
    }
    // A handle is looked up by value in a new list, so one whose output has since been detached is
    // no longer found. On success the whole record is replaced, cbSize included; on failure it is
    // left untouched.
    for (const auto& monitor : DesktopMonitors()) {
        if (monitor.handle == handle) {
            *info = monitor.info;
            return TRUE;
        }
    }
    return FALSE;
}

HMONITOR MonitorFromPoint(POINT point, DWORD flags)
{
    const auto monitors = DesktopMonitors();
    HMONITOR primary = nullptr;
    HMONITOR nearest = nullptr;
    std::uint64_t best = std::numeric_limits<std::uint64_t>::max();
    for (const auto& monitor : monitors) {
        const RECT& r = monitor.info.rcMonitor;
        if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom) {
            return monitor.handle;
        }
        if (monitor.info.dwFlags & MONITORINFOF_PRIMARY) {
            primary = monitor.handle;
        }
        const std::uint64_t distance = DistanceSquared(r, point);
        // The null test lets the first monitor count even when its distance is held at the
        // maximum, which `best` starts with. On a tie the earlier monitor stays.
        if (nearest == nullptr || distance < best) {
            best = distance;
            nearest = monitor.handle;
        }
    }
    if (flags == MONITOR_DEFAULTTOPRIMARY) {
        // Without a primary the first monitor stands in, so null comes back only when there are no
        // monitors.
        return primary ? primary : (monitors.empty() ? nullptr : monitors.front().handle);
    }
    if (flags == MONITOR_DEFAULTTONEAREST) {
        return nearest;
    }
    return nullptr;
}

HMONITOR MonitorFromRect(const RECT* rect, DWORD flags)
{
    if (rect == nullptr) {
        return nullptr;
    }
    HMONITOR best = nullptr;
    long long bestArea = 0;
    for (const auto& monitor : DesktopMonitors()) {
        const RECT& r = monitor.info.rcMonitor;
        // 64-bit arithmetic, since the difference of two LONGs may not fit in a LONG. A rectangle
        // from 1800 to 2200 over two 1920-wide monitors side by side overlaps them by 120 and 280,
        // so with equal heights the second wins.
        const long long width = std::min<long long>(r.right, rect->right) - std::max<long long>(r.left, rect->left);
        const long long height = std::min<long long>(r.bottom, rect->bottom) - std::max<long long>(r.top, rect->top);
        // Both sides must be positive on their own: two negative ones would multiply to a positive
        // area for a monitor that is not touched at all.
        if (width > 0 && height > 0 && width * height > bestArea) {
            bestArea = width * height;
            best = monitor.handle;
        }
    }
    if (best != nullptr) {
        return best;
    }
    // The nearest to the rectangle's centre stands in for the nearest to the rectangle.
    const POINT centre{static_cast<LONG>((static_cast<long long>(rect->left) + rect->right) / 2),
                       static_cast<LONG>((static_cast<long long>(rect->top) + rect->bottom) / 2)};
    // MONITOR_DEFAULTTONULL is settled here because an empty rectangle overlaps nothing, yet its
    // centre may lie on a monitor that MonitorFromPoint would return.
    return flags == MONITOR_DEFAULTTONULL ? nullptr : MonitorFromPoint(centre, flags);
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags)
{
    RECT rect;
    if (auto window = DesktopDetail::VirtualWindow(hwnd)) {
        // A minimised window belongs to the monitor of its normal place.
        rect = window->showCmd == SW_SHOWMINIMIZED ? window->rect : DesktopDetail::VirtualWindowRect(*window);
    } else if (!GetWindowRect(hwnd, &rect)) {
        return flags == MONITOR_DEFAULTTONULL ? nullptr : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    }
    return MonitorFromRect(&rect, flags);
}

BOOL SystemParametersInfo(UINT action, UINT /*uiParam*/, void* pvParam, UINT /*winIni*/)
{
    if (action != SPI_GETWORKAREA || pvParam == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    MONITORINFOEXA info;
    // With no desktop monitor the lookup fails, and the caller gets an empty rectangle and TRUE.
    if (!GetMonitorInfoA(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info)) {
        *static_cast<RECT*>(pvParam) = RECT{};
        return TRUE;
    }
    *static_cast<RECT*>(pvParam) = info.rcWork;
    return TRUE;
}

int GetSystemMetrics(int index)
{
    return index == SM_CMONITORS ? static_cast<int>(DesktopMonitors().size()) : 0;
}

} // namespace Platform
