/*
 * Plays mouse and keyboard input onto the desktop. Press finds the window under the point and
 * remembers it with the kind of hit; Move and Release then drag or size that window if it belongs
 * to the virtual desktop, raising window events as they go. Windows of this process get posted
 * messages instead. The calls share one DriverState under its mutex, and a Release needs a Press
 * before it. Key and Front act on the foreground window and on a window chosen by title.
 */
#include "Platform/desktop/DesktopDriver.h"

#include "Platform/core/Clock.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/desktop/CurrentDesktop.h"
#include "Platform/desktop/KeyNames.h"
#include "Platform/desktop/KeyState.h"
#include "Platform/desktop/SharedWindows.h"
#include "Platform/desktop/Menus.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/Monitors.h"
#include "Platform/desktop/WinEventHooks.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowMessages.h"
#include "Platform/desktop/WindowZOrder.h"
#include "Platform/desktop/detail/VirtualWindows.h"

#include <algorithm>
#include <mutex>

namespace Platform::DesktopDriver {

namespace {

constexpr int kVkLButton = 0x01;
constexpr WPARAM kMkLButton = 0x0001;
constexpr LONG kObjIdWindow = 0;
constexpr LONG kChildIdSelf = 0;
// The sizing border and caption heights of a window at 96 DPI.
constexpr int kBorder96 = 8;
constexpr int kCaption96 = 23;

// Bits, so that a corner is two edges at once: Left | Top is 3.
constexpr unsigned Left = 1;
constexpr unsigned Top = 2;
constexpr unsigned Right = 4;
constexpr unsigned Bottom = 8;

struct DriverState {
    std::mutex mutex; // held through each call, so calls run one at a time
    bool pressed = false;
    Hit hit = Hit::Nothing;
    HWND window = nullptr;
    // Has bits set while a border is being dragged; Follow reads them to decide which sides move.
    unsigned edges = 0;
    POINT start;
    // The window's rectangle at the press. It is set before a caption or border drag can begin,
    // and Follow measures from it.
    RECT startRect;
};

DriverState& State()
{
    static DriverState state;
    // The hook takes the state's mutex, which is not recursive, so a reset must not run from
    // inside one of the driver's calls. The start point and rectangle may stay, because the next
    // drag sets them again.
    static const bool registered = (RegisterProcessReset([] {
                                        DriverState& s = State();
                                        std::lock_guard lock(s.mutex);
                                        s.pressed = false;
                                        s.hit = Hit::Nothing;
                                        s.window = nullptr;
                                        s.edges = 0;
                                    }),
                                    true);
    (void)registered;
    return state;
}

LPARAM ClientPoint(HWND hwnd, int x, int y)
{
    // The point is counted from the window rectangle's top left corner. Each half keeps 16 bits,
    // so an offset of -5 travels as 0xFFFB.
    RECT rect{};
    (void)GetWindowRect(hwnd, &rect);
    return MAKELPARAM(static_cast<WORD>(x - rect.left), static_cast<WORD>(y - rect.top));
}

UINT DpiAt(const DesktopWindow& window)
{
    // The DPI is that of the monitor nearest to the window, looked up by device name; 96 stands in
    // when the monitor cannot be queried.
    MONITORINFOEXA info;
    const RECT rect = DesktopDetail::VirtualWindowRect(window);
    if (!GetMonitorInfoA(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &info)) {
        return 96;
    }
    return CurrentDesktop()->DpiOf(info.szDevice);
}

// Which loop a press at `p` starts on the window: a size by `edges`, a move, or none.
Hit HitTest(const DesktopWindow& window, POINT p, unsigned* edges)
{
    *edges = 0;
    if (window.hung) {
        return Hit::Nothing; // it answers no hit test
    }
    const RECT r = DesktopDetail::VirtualWindowRect(window);
    const UINT dpi = DpiAt(window);
    // Multiplying before dividing keeps the fraction: at 120 DPI the border is 8 * 120 / 96 = 10,
    // where 120 / 96 first would leave it at 8.
    const int border = static_cast<int>(kBorder96 * dpi / 96);
    const int caption = static_cast<int>(kCaption96 * dpi / 96);
    const bool maximised = window.showCmd == SW_SHOWMAXIMIZED;
    // Right and bottom lie just outside the window, so with a border of 8 and a right of 500 the
    // band is 492 to 499. Borders are tried before the caption, so the top strip of a sizeable
    // window sizes it and does not move it.
    if ((window.style & WS_THICKFRAME) && !maximised) {
        *edges = (p.x < r.left + border ? Left : 0u) | (p.x >= r.right - border ? Right : 0u) |
                 (p.y < r.top + border ? Top : 0u) | (p.y >= r.bottom - border ? Bottom : 0u);
        if (*edges != 0) {
            return Hit::Border;
        }
    }
    // A maximised window fills its work area: there is nothing to move it to.
    if ((window.style & WS_CAPTION) == WS_CAPTION && !maximised && p.y < r.top + border + caption) {
        // WS_CAPTION is made of two style bits, so both must be set; testing for non-zero would
        // also accept a window with a plain border.
        return Hit::Caption;
    }
    return Hit::Nothing;
}

void Raise(DWORD event, HWND hwnd, DWORD thread)
{
    RaiseWinEvent(event, hwnd, kObjIdWindow, kChildIdSelf, thread, GetClock().TickCount32(), false);
}

// The window goes above the others of its band; the windows it owns come
// along and stay above it. False when the desktop has no such window.
bool BringToTop(VirtualDesktop& desktop, std::uintptr_t key)
{
    auto found = std::find_if(desktop.windows.begin(), desktop.windows.end(),
                              [&](const DesktopWindow& w) { return w.handle == key; });
    if (found == desktop.windows.end()) {
        return false;
    }
    const bool topmost = (found->exStyle & WS_EX_TOPMOST) != 0;
    // The search finds the front of the window's own band and stops at the window itself, so a
    // normal window is not lifted above topmost ones ahead of it.
    auto first = std::find_if(desktop.windows.begin(), found, [&](const DesktopWindow& w) {
        return w.parent == 0 && ((w.exStyle & WS_EX_TOPMOST) != 0) == topmost;
    });
    const auto owned = [key](const DesktopWindow& w) { return w.owner == key; };
    // Two stable partitions keep the order of everything else. With A, B, C, D in a band and D
    // owned by C, raising C gives C, D, A, B, and the second partition puts D before C. The
    // iterator found no longer marks the window after this.
    const auto group = std::stable_partition(first, desktop.windows.end(), [&](const DesktopWindow& w) {
        return w.handle == key || owned(w);
    });
    std::stable_partition(first, group, owned);
    return true;
}

// The press activates the window: it goes above the others of its band.
void Activate(HWND hwnd, DWORD thread)
{
    bool changed = false;
    (void)UpdateCurrentDesktop([&](VirtualDesktop& desktop) {
        const auto key = reinterpret_cast<std::uintptr_t>(hwnd);
        if (!BringToTop(desktop, key)) {
            return;
        }
        // A press on the window already in front still reorders the list but raises no foreground
        // event.
        changed = desktop.foreground != key;
        desktop.foreground = key;
    });
    // The event is raised after the update has returned and freed its lock, so that whatever it
    // sets off can change the desktop in turn.
    if (changed) {
        Raise(EVENT_SYSTEM_FOREGROUND, hwnd, thread);
    }
}

// Where the loop puts the window with the cursor at `p`.
RECT Follow(const DriverState& s, const DesktopWindow& window, POINT p)
{
    // Offsets count from the press and not from the last move, so a window held back by its size
    // limits meets the cursor again when the cursor returns.
    const LONG dx = p.x - s.start.x;
    const LONG dy = p.y - s.start.y;
    RECT r = s.startRect;
    if (s.hit == Hit::Caption) {
        return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    }
    r.left += (s.edges & Left) ? dx : 0;
    r.right += (s.edges & Right) ? dx : 0;
    r.top += (s.edges & Top) ? dy : 0;
    r.bottom += (s.edges & Bottom) ? dy : 0;
    const SIZE size = DesktopDetail::TrackedSize(window, r);
    // The edge held still stays where it was.
    if (s.edges & Left) {
        r.left = r.right - size.cx;
    } else {
        r.right = r.left + size.cx;
    }
    if (s.edges & Top) {
        r.top = r.bottom - size.cy;
    } else {
        r.bottom = r.top + size.cy;
    }
    return r;
}

// With the state's lock held.
void FollowLocked(const DriverState& s, POINT p)
{
    if (s.hit != Hit::Caption && s.hit != Hit::Border) {
        return;
    }
    bool moved = false;
    DWORD thread = 0;
    (void)DesktopDetail::ChangeVirtualWindow(s.window, [&](DesktopWindow& window) {
        const RECT next = Follow(s, window, p);
        // A call that leaves the rectangle as it was raises no location event.
        moved = next.left != window.rect.left || next.top != window.rect.top || next.right != window.rect.right ||
                next.bottom != window.rect.bottom;
        window.rect = next;
        thread = window.threadId;
    });
    if (moved) {
        Raise(EVENT_OBJECT_LOCATIONCHANGE, s.window, thread);
    }
}

HWND OwnWindowAt(POINT p)
{
    HWND hwnd = WindowFromPoint(p);
    return hwnd != nullptr && !DesktopDetail::IsVirtualHandle(hwnd) ? hwnd : nullptr;
}

} // namespace

Outcome Press(int x, int y)
{
    DriverState& s = State();
    std::lock_guard lock(s.mutex);
    // A second press is refused before anything changes, so the drag in progress keeps its start
    // point and window.
    if (s.pressed) {
        return {Hit::Refused, nullptr};
    }
    const POINT p{x, y};
    (void)SetCursorPos(x, y);
    SetAsyncKeyDown(kVkLButton, true);
    // Set even when the point turns out to hit no window, so this press too must be ended by a
    // Release.
    s.pressed = true;
    s.hit = Hit::Nothing;
    s.window = WindowFromPoint(p);
    s.edges = 0;
    s.start = p;
    if (s.window == nullptr) {
        return {Hit::Nothing, nullptr};
    }
    if (!DesktopDetail::IsVirtualHandle(s.window)) {
        s.hit = Hit::OwnWindow;
        (void)PostMessage(s.window, WM_LBUTTONDOWN, kMkLButton, ClientPoint(s.window, x, y));
        return {s.hit, s.window};
    }
    const auto window = DesktopDetail::VirtualWindow(s.window);
    if (!window) {
        return {Hit::Nothing, nullptr};
    }
    // Activation comes before the hit test, so a hung window is still raised although it then
    // starts no drag.
    Activate(s.window, window->threadId);
    s.hit = HitTest(*window, p, &s.edges);
    // This is the stored rectangle, the same field FollowLocked writes back during the drag.
    s.startRect = window->rect;
    if (s.hit == Hit::Caption || s.hit == Hit::Border) {
        Raise(EVENT_SYSTEM_MOVESIZESTART, s.window, window->threadId);
    }
    return {s.hit, s.window};
}

Outcome Move(int x, int y)
{
    DriverState& s = State();
    std::lock_guard lock(s.mutex);
    (void)SetCursorPos(x, y);
    if (!s.pressed) {
        return {Hit::Nothing, nullptr}; // a hover
    }
    FollowLocked(s, POINT{x, y});
    return {s.hit, s.window};
}

Outcome Release(int x, int y)
{
    DriverState& s = State();
    std::lock_guard lock(s.mutex);
    if (!s.pressed) {
        return {Hit::Refused, nullptr};
    }
    (void)SetCursorPos(x, y);
    // The drag follows to the release point too, so a Press and a Release without a Move between
    // them still move the window.
    FollowLocked(s, POINT{x, y});
    SetAsyncKeyDown(kVkLButton, false);
    s.pressed = false;
    const Outcome outcome{s.hit, s.window};
    if (s.hit == Hit::Caption || s.hit == Hit::Border) {
        // Read again because the window may have gone since the press; the event then carries
        // thread 0.
        const auto window = DesktopDetail::VirtualWindow(s.window);
        Raise(EVENT_SYSTEM_MOVESIZEEND, s.window, window ? window->threadId : 0);
    } else if (HWND own = OwnWindowAt(POINT{x, y})) {
        // Nothing captures the mouse, so the release goes to the window under it.
        (void)PostMessage(own, WM_LBUTTONUP, 0, ClientPoint(own, x, y));
    }
    s.hit = Hit::Nothing;
    s.window = nullptr;
    return outcome;
}

Outcome Click(int x, int y)
{
    // Press and Release each take the mutex, so Click must not hold it. After a refused press the
    // release is left out, or it would end the press already under way.
    const Outcome pressed = Press(x, y);
    if (pressed.hit == Hit::Refused) {
        return pressed;
    }
    (void)Release(x, y);
    return pressed;
}

Outcome Key(int virtualKey)
{
    DriverState& s = State();
    std::lock_guard lock(s.mutex);
    HWND front = GetForegroundWindow();
    if (virtualKey < 1 || virtualKey > 254) {
        return {Hit::Refused, nullptr};
    }
    if (front == nullptr || DesktopDetail::IsVirtualHandle(front) || IsSharedWindowHandle(front) ||
        !IsWindow(front)) {
        return {Hit::Nothing, front}; // another application's keyboard input
    }
    const auto scan = static_cast<LPARAM>(MapVirtualKeyW(static_cast<UINT>(virtualKey), MAPVK_VK_TO_VSC));
    // Repeat count 1 sits in the low bits and the scan code from bit 16: a scan code of 0x1E gives
    // 0x001E0001 for the key-down and 0xC01E0001 for the key-up.
    const LPARAM down = 1 | (scan << 16);
    // Key-up: previous state down (bit 30), transition (bit 31).
    const LPARAM up = down | (LPARAM{1} << 30) | (LPARAM{1} << 31);
    SetAsyncKeyDown(virtualKey, true);
    (void)PostMessage(front, WM_KEYDOWN, static_cast<WPARAM>(virtualKey), down);
    (void)PostMessage(front, WM_KEYUP, static_cast<WPARAM>(virtualKey), up);
    SetAsyncKeyDown(virtualKey, false);
    return {Hit::OwnWindow, front};
}

HWND Front(std::string_view title)
{
    DriverState& s = State();
    std::lock_guard lock(s.mutex);
    // An empty title is found in every string, so without this check the first visible window
    // would be chosen.
    if (title.empty()) {
        return nullptr;
    }
    // The snapshot must be held to the end, since exact and partial point into it.
    const auto desktop = CurrentDesktop();
    const DesktopWindow* exact = nullptr;
    const DesktopWindow* partial = nullptr;
    for (const DesktopWindow& window : desktop->windows) {
        if (window.parent != 0 || (window.style & WS_VISIBLE) == 0) {
            continue;
        }
        // An exact title wins over a partial match earlier in the list; among partial matches the
        // first one stays.
        if (window.title == title) {
            exact = &window;
            break;
        }
        if (partial == nullptr && window.title.find(title) != std::string::npos) {
            partial = &window;
        }
    }
    const DesktopWindow* chosen = exact != nullptr ? exact : partial;
    if (chosen == nullptr) {
        return nullptr;
    }
    const auto hwnd = reinterpret_cast<HWND>(chosen->handle);
    (void)UpdateCurrentDesktop([&](VirtualDesktop& changed) { (void)BringToTop(changed, chosen->handle); });
    // The foreground change and its event are the system's own, as for a program that asks.
    return SetForegroundWindow(hwnd) ? hwnd : nullptr;
}

const char* HitName(Hit hit)
{
    // Nothing leaves the switch for the shared return, which also serves values outside the
    // enumeration.
    switch (hit) {
    case Hit::OwnWindow:
        return "window";
    case Hit::Caption:
        return "caption";
    case Hit::Border:
        return "border";
    case Hit::Refused:
        return "refused";
    case Hit::Nothing:
        break;
    }
    return "nothing";
}

} // namespace Platform::DesktopDriver
