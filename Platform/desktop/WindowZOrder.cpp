/*
 * Builds a front-to-back list of the shown top-level windows from two sources and answers hit
 * tests from it. The top-most pass runs before the ordinary one, and each adds this process's
 * windows ahead of the virtual desktop's, so the first rectangle holding a point belongs to the
 * window in front. The list is a snapshot that later window changes do not reach.
 */
#include "Platform/desktop/WindowZOrder.h"

#include "Platform/desktop/CurrentDesktop.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/detail/DesktopState.h"
#include "Platform/desktop/detail/VirtualWindows.h"

#include <mutex>

namespace Platform {

namespace {

// Right and bottom edges lie outside, so adjoining windows never both claim a point: a span of 0
// to 100 holds 99 but not 100.
bool Holds(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

void AddOwn(std::vector<ZOrderedWindow>& list, bool topmost)
{
    DesktopDetail::DesktopState& state = DesktopDetail::State();
    std::lock_guard lock(state.mutex);
    for (auto it = state.windows.rbegin(); it != state.windows.rend(); ++it) {
        const DesktopDetail::WindowRecord& w = it->second;
        if (w.messageOnly || w.destroying || !w.visible || w.parent != nullptr || (w.style & WS_MINIMIZE) ||
            ((w.exStyle & WS_EX_TOPMOST) != 0) != topmost) {
            continue;
        }
        list.push_back({w.handle, w.rect, true});
    }
}

void AddVirtual(const VirtualDesktop& desktop, std::vector<ZOrderedWindow>& list, bool topmost)
{
    for (const DesktopWindow& w : desktop.windows) {
        if (w.parent != 0 || !(w.style & WS_VISIBLE) || w.showCmd == SW_SHOWMINIMIZED ||
            ((w.exStyle & WS_EX_TOPMOST) != 0) != topmost) {
            continue;
        }
        list.push_back({DesktopDetail::VirtualHandle(w.handle), DesktopDetail::VirtualWindowRect(w), false});
    }
}

} // namespace

std::vector<ZOrderedWindow> TopLevelWindowsInZOrder()
{
    // Fetched once, so both passes read the same desktop.
    const auto desktop = CurrentDesktop();
    std::vector<ZOrderedWindow> list;
    for (const bool topmost : {true, false}) {
        AddOwn(list, topmost);
        AddVirtual(*desktop, list, topmost);
    }
    return list;
}

HWND WindowFromPoint(POINT point)
{
    for (const ZOrderedWindow& w : TopLevelWindowsInZOrder()) {
        if (Holds(w.rect, point)) {
            return w.hwnd;
        }
    }
    return nullptr;
}

} // namespace Platform
