/*
 * Implements the window functions over three kinds of window: this process's own records in the
 * shared desktop state, virtual windows that stand for other applications, and windows shared by
 * other processes. Calls tell the kinds apart by handle or by lookup, and touch own records only
 * under the state's mutex. Window procedures, change handlers and enumeration callbacks run with
 * that mutex released, because they can call back into these functions. Creation therefore inserts
 * the record, sends its messages and then looks the window up again, while destruction marks
 * windows first and erases them last.
 */
#include "Platform/desktop/Window.h"
#include "Platform/desktop/SharedWindows.h"

#include "Platform/core/LastError.h"
#include "Platform/core/Text.h"
#include "Platform/desktop/DesktopErrors.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/OperationLog.h"
#include "Platform/desktop/RectMath.h"
#include "Platform/desktop/ThreadIds.h"
#include "Platform/desktop/ToolTips.h"
#include "Platform/desktop/WinEventHooks.h"
#include "Platform/core/Clock.h"
#include "Platform/desktop/WindowMessages.h"
#include "Platform/desktop/CurrentDesktop.h"
#include "Platform/desktop/detail/DesktopState.h"
#include "Platform/desktop/detail/VirtualWindows.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>

namespace Platform {

using namespace DesktopDetail;

namespace {

// A filter that is not given matches every window; both comparisons ignore case.
bool Matches(const WindowRecord& window, const std::optional<std::string_view>& className,
             const std::optional<std::string_view>& windowName)
{
    if (className && !EqualsIgnoreCase(window.className, *className)) {
        return false;
    }
    return !windowName || EqualsIgnoreCase(window.title, *windowName);
}

// CW_USEDEFAULT is a marker, not a length, so it becomes 0 before any arithmetic is done with it.
int Coordinate(int value) { return value == CW_USEDEFAULT ? 0 : value; }

// Sends one of the destruction messages; a child of another thread gets it on its thread.
void SendLifecycleMessage(HWND hwnd, UINT message)
{
    // The answer is dropped because a procedure cannot stop a destruction that has begun.
    LRESULT ignored = 0;
    SendToWindow(hwnd, message, 0, 0, SMTO_NORMAL, std::nullopt, false, &ignored);
}

// Runs `use` on the window's record with the desktop locked; a handle that
// names no window answers `failed` with ERROR_INVALID_WINDOW_HANDLE.
template <class R, class Use>
R WithWindow(HWND hwnd, R failed, Use&& use)
{
    DesktopState& state = State();
    std::lock_guard lock(state.mutex);
    WindowRecord* window = state.Find(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return failed;
    }
    // The mutex is held while `use` runs. The record reference must not be kept past its return,
    // since another thread may then erase the window.
    return use(state, *window);
}

// One per stand-in that keeps something per window; set once, never removed,
// so no lock: a handler runs while another is added.
constexpr std::size_t MaxWindowChangeHandlers = 8;
// Constant initialization makes the table ready before any dynamic initializer runs, so handlers
// can be added from other static initializers.
constinit std::array<std::atomic<WindowChangeHandler>, MaxWindowChangeHandlers> windowChangeHandlers{};

} // namespace

void AddWindowChangeHandler(WindowChangeHandler handler)
{
    for (auto& slot : windowChangeHandlers) {
        WindowChangeHandler empty = nullptr;
        // The exchange claims a free slot atomically. When it fails it writes the slot's present
        // value into `empty`, so a handler added twice is recognised there and gets no second
        // entry.
        if (slot.compare_exchange_strong(empty, handler) || empty == handler) {
            return;
        }
    }
    std::abort(); // a stand-in more than the table was made for
}

void DesktopDetail::WindowChanged(HWND hwnd, WindowChange change)
{
    // Slots fill from the front, so handlers run in the order they were added. One added during
    // this loop may miss the current change.
    for (const auto& slot : windowChangeHandlers) {
        if (const WindowChangeHandler handler = slot.load()) {
            handler(hwnd, change);
        }
    }
}

// The record goes into the table before any message is sent, so the procedure can use the handle
// from WM_NCCREATE on. The local `record` is a copy: once inserted, the table's entry is the live
// one, and the copy only serves to fill the creation parameters.
HWND CreateWindowEx(DWORD exStyle, std::string_view className, std::string_view windowName, DWORD style, int x,
                    int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param)
{
    if (EqualsIgnoreCase(className, TOOLTIPS_CLASS)) {
        EnsureToolTipClass(); // a system class: there without registering
    }
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    DesktopState& state = State();
    HWND hwnd = nullptr;
    DWORD error = ERROR_SUCCESS;
    WindowRecord record;
    // Another application's window may own a popup of ours, never parent a child.
    const bool otherOwner = parent && !(style & WS_CHILD) && VirtualWindow(parent).has_value();
    {
        std::lock_guard lock(state.mutex);
        ClassRecord* windowClass = state.FindClass(className);
        bool messageOnly = parent == HWND_MESSAGE;
        // The first failing check decides the error, so an unknown class is reported even if the
        // parent is bad too. HWND_MESSAGE is a marker and a virtual owner is not among the own
        // records, so both skip the parent lookup.
        if (!windowClass) {
            error = ERROR_CANNOT_FIND_WND_CLASS;
        } else if (parent && !messageOnly && !otherOwner && !state.Find(parent)) {
            error = ERROR_INVALID_WINDOW_HANDLE;
        } else if ((style & WS_CHILD) && (!parent || messageOnly)) {
            error = ERROR_TLW_WITH_WSCHILD;
        } else {
            // Handles grow by 4 and the table is keyed by them, so walking it backwards, as
            // FindWindowEx and EnumWindows do, meets the newest window first.
            hwnd = reinterpret_cast<HWND>(state.nextHandle);
            state.nextHandle += 4;
            record.handle = hwnd;
            record.className = windowClass->data.lpszClassName;
            record.title = std::string(windowName);
            // Visibility is kept apart in `visible`, which creation sets only after WM_CREATE has
            // succeeded.
            record.style = style & ~WS_VISIBLE;
            record.exStyle = exStyle;
            // Negative sizes are raised to 0 so that the rectangle is never inverted: width -5 at
            // x 10 gives left 10 and right 10.
            record.rect = RectAt(Coordinate(x), Coordinate(y), std::max(Coordinate(width), 0),
                                 std::max(Coordinate(height), 0));
            record.messageOnly = messageOnly;
            // The same argument becomes either the parent or the owner, never both; WS_CHILD
            // decides. DestroyWindow treats the two differently.
            if (!messageOnly && parent) {
                if (style & WS_CHILD) {
                    record.parent = parent;
                } else {
                    record.owner = parent;
                }
            }
            record.instance = instance;
            record.menu = menu;
            record.proc = windowClass->data.lpfnWndProc;
            record.threadId = queue->threadId;
            // The record holds a share of the creating thread's queue, so the queue object lives
            // at least as long as the record.
            record.queue = queue;
            state.windows.emplace(Key(hwnd), record);
        }
    }
    RecordDesktopOperation({.operation = "CreateWindowEx", .hwnd = hwnd, .text = std::string(className),
                            .succeeded = hwnd != nullptr});
    if (!hwnd) {
        // Set after the log entry is written, so that nothing done while logging can overwrite it.
        SetLastError(error);
        return nullptr;
    }

    // The procedure sees position and size after defaults and clamping, but the style as the
    // caller gave it, WS_VISIBLE included. The structure and its strings live in this function, so
    // a procedure that wants them later must copy them.
    CREATESTRUCT create;
    create.lpCreateParams = param;
    create.hInstance = instance;
    create.hMenu = menu;
    create.hwndParent = parent;
    create.x = record.rect.left;
    create.y = record.rect.top;
    create.cx = record.rect.right - record.rect.left;
    create.cy = record.rect.bottom - record.rect.top;
    create.style = static_cast<LONG>(style);
    create.lpszName = record.title.c_str();
    create.lpszClass = record.className.c_str();
    create.dwExStyle = exStyle;
    LPARAM createParam = reinterpret_cast<LPARAM>(&create);

    // A refusal this early is followed by WM_NCDESTROY alone, with no WM_DESTROY, and the record
    // is erased directly.
    if (InvokeWindowProc(hwnd, WM_NCCREATE, 0, createParam) == FALSE) {
        InvokeWindowProc(hwnd, WM_NCDESTROY, 0, 0);
        std::lock_guard lock(state.mutex);
        state.EraseLocked(hwnd);
        return nullptr;
    }
    // From here on a refusal takes the full route through DestroyWindow, which also removes
    // children the procedure made during WM_CREATE.
    if (InvokeWindowProc(hwnd, WM_CREATE, 0, createParam) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    std::string title;
    std::string registeredClass;
    {
        std::lock_guard lock(state.mutex);
        // Looked up again because the procedure ran unlocked. Title and class are copied so that
        // publishing can happen after the lock is released, and the title may by now differ from
        // `windowName`.
        WindowRecord* window = state.Find(hwnd);
        if (!window) {
            return nullptr; // destroyed while it was being created
        }
        if (style & WS_VISIBLE) {
            window->visible = true;
        }
        title = window->title;
        registeredClass = window->className;
    }
    // HWND_MESSAGE is not null, so message-only windows fail this test and stay unpublished, as do
    // children and owned windows.
    if (!parent && IsExportedWindowClass(registeredClass)) {
        PublishWindow(hwnd, registeredClass, title);
    }
    return hwnd;
}

// Works in phases, because procedures must run unlocked: mark the window, destroy what it owns,
// mark its subtree, send WM_DESTROY, then send WM_NCDESTROY and erase. Only the thread that
// created the window may do this.
BOOL DestroyWindow(HWND hwnd)
{
    DesktopState& state = State();
    const DWORD me = GetCurrentThreadId();
    std::vector<HWND> owned;
    DWORD error = ERROR_SUCCESS;
    {
        std::lock_guard lock(state.mutex);
        WindowRecord* window = state.Find(hwnd);
        if (!window) {
            // Another application's window is never this thread's to destroy.
            error = IsVirtualHandle(hwnd) && VirtualWindow(hwnd) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE;
        } else if (window->threadId != me) {
            error = ERROR_ACCESS_DENIED;
        } else if (window->destroying) {
            return TRUE; // already on its way
        } else {
            // Set before the lock is released, so a nested DestroyWindow from a WM_DESTROY
            // handler, or from two windows that own each other, returns at once instead of
            // recursing without end.
            window->destroying = true;
            for (auto& [key, other] : state.windows) {
                if (other.owner == hwnd && !other.destroying) {
                    // Owned windows of this thread go down with their owner. One that belongs to
                    // another thread cannot be destroyed from here, so it loses its owner and
                    // lives on.
                    if (other.threadId == me) {
                        owned.push_back(other.handle);
                    } else {
                        other.owner = nullptr;
                    }
                }
            }
        }
    }
    RecordDesktopOperation({.operation = "DestroyWindow", .hwnd = hwnd, .succeeded = error == ERROR_SUCCESS});
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }

    // Owned windows go first, while the owner's record is still there for their procedures to
    // query.
    for (HWND ownedWindow : owned) {
        DestroyWindow(ownedWindow);
    }
    std::vector<HWND> tree;
    {
        std::lock_guard lock(state.mutex);
        // Collected only now, since the procedures of the owned windows may have added or removed
        // children. Handles are kept rather than record pointers, because the sends below run
        // unlocked and records may go meanwhile.
        tree = state.SubtreeLocked(hwnd);
        for (HWND h : tree) {
            WindowRecord* window = state.Find(h);
            window->destroying = true;
            window->visible = false;
            // A dying window must not stay in the foreground. With null here, GetForegroundWindow
            // falls back to the one kept in the current desktop's data.
            if (state.foreground == h) {
                state.foreground = nullptr;
            }
        }
    }
    // The first pass reaches the whole tree before this call erases any record. The second goes
    // the other way: windows A, B, C get WM_DESTROY in that order, then C, B, A get WM_NCDESTROY,
    // each being erased right after its own.
    for (HWND h : tree) {
        SendLifecycleMessage(h, WM_DESTROY);
    }
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        SendLifecycleMessage(*it, WM_NCDESTROY);
        {
            std::lock_guard lock(state.mutex);
            state.EraseLocked(*it);
        }
        // Handlers are told once the handle finds no record any more, and outside the lock.
        WindowChanged(*it, WindowChange::Gone);
    }
    return TRUE;
}

BOOL IsWindow(HWND hwnd)
{
    {
        DesktopState& state = State();
        std::lock_guard lock(state.mutex);
        if (state.Find(hwnd)) {
            return TRUE;
        }
    }
    // The desktop lock is already released when the other two kinds of window are asked about.
    if (VirtualWindow(hwnd)) {
        return TRUE;
    }
    return IsSharedWindowHandle(hwnd) && IsSharedWindowAlive(hwnd) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd)
{
    if (auto virtualWindow = VirtualWindow(hwnd)) {
        return (virtualWindow->style & WS_VISIBLE) ? TRUE : FALSE;
    }
    DesktopState& state = State();
    std::lock_guard lock(state.mutex);
    WindowRecord* window = state.Find(hwnd);
    // For own windows the flag lives in `visible`, not in the style bits; a handle with no record
    // answers FALSE.
    return window && window->visible ? TRUE : FALSE;
}

// The result is the visibility before the call, not success: the first show of a hidden window
// answers FALSE. An unknown handle also answers FALSE, and the last error tells the two apart.
BOOL ShowWindow(HWND hwnd, int command)
{
    DesktopState& state = State();
    BOOL wasVisible = FALSE;
    bool found = false;
    if (IsVirtualHandle(hwnd)) {
        found = ChangeVirtualWindow(hwnd, [&](DesktopWindow& window) {
            wasVisible = (window.style & WS_VISIBLE) ? TRUE : FALSE;
            // Hiding returns before `showCmd` is touched, so a maximized window that is hidden
            // keeps that state.
            if (command == SW_HIDE) {
                window.style &= ~WS_VISIBLE;
                return;
            }
            window.style |= WS_VISIBLE;
            if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE) {
                window.showCmd = SW_SHOWMINIMIZED;
            } else if (command == SW_SHOWMAXIMIZED) {
                window.showCmd = SW_SHOWMAXIMIZED;
            } else if (command == SW_RESTORE || command == SW_SHOWNORMAL) {
                window.showCmd = SW_SHOWNORMAL;
            }
        });
    } else {
        std::lock_guard lock(state.mutex);
        if (WindowRecord* window = state.Find(hwnd)) {
            found = true;
            wasVisible = window->visible ? TRUE : FALSE;
            window->visible = command != SW_HIDE;
            // Own windows record only whether they are minimized, so SW_SHOWMAXIMIZED merely
            // clears that bit. A command outside both lists changes visibility alone.
            if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE) {
                window->style |= WS_MINIMIZE;
            } else if (command == SW_RESTORE || command == SW_SHOWNORMAL || command == SW_SHOWMAXIMIZED) {
                window->style &= ~WS_MINIMIZE;
            }
            // A window that has just been shown may have a paint waiting for its thread. This
            // needs the lock that is still held here.
            WakeIfPaintDueLocked(*window);
        }
    }
    // Handlers hear only of a real change from visible to hidden, and only after the lock is gone.
    // Hiding a window twice tells them once.
    if (found && wasVisible && command == SW_HIDE && !IsVirtualHandle(hwnd)) {
        WindowChanged(hwnd, WindowChange::Hidden);
    }
    RecordDesktopOperation({.operation = "ShowWindow", .hwnd = hwnd, .message = static_cast<UINT>(command),
                            .succeeded = found});
    if (!found) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    }
    return wasVisible;
}

HWND FindWindow(std::optional<std::string_view> className, std::optional<std::string_view> windowName)
{
    // Own and virtual top-level windows come first; shared windows are asked only when neither
    // kind matches.
    if (HWND local = FindWindowEx(nullptr, nullptr, className, windowName)) {
        return local;
    }
    return FindSharedWindow(className, windowName);
}

HWND FindWindowEx(HWND parent, HWND childAfter, std::optional<std::string_view> className,
                  std::optional<std::string_view> windowName)
{
    const bool messageOnly = parent == HWND_MESSAGE;
    // Without `childAfter` the search starts at once; otherwise windows are passed over up to and
    // including it. The flag carries over into the second loop, so a search after an own top-level
    // window goes on into the virtual ones, and a virtual `childAfter` passes over all own
    // windows.
    bool started = childAfter == nullptr;
    if (!IsVirtualHandle(parent)) {
        DesktopState& state = State();
        std::lock_guard lock(state.mutex);
        // Message-only windows are stored without a parent, so only the flag tells them from
        // top-level ones.
        const HWND wantedParent = messageOnly ? nullptr : parent;
        for (auto it = state.windows.rbegin(); it != state.windows.rend(); ++it) {
            const WindowRecord& window = it->second;
            if (window.messageOnly != messageOnly || window.parent != wantedParent || window.destroying) {
                continue;
            }
            if (!started) {
                started = window.handle == childAfter;
                continue;
            }
            if (Matches(window, className, windowName)) {
                return window.handle;
            }
        }
    }
    // Virtual windows are searched only for the top level or below a virtual parent; for the rest
    // the search ends here.
    if (messageOnly || (parent && !IsVirtualHandle(parent))) {
        return nullptr;
    }
    // Other applications' windows come after this process's.
    const auto desktop = CurrentDesktop();
    for (const auto& window : desktop->windows) {
        if (window.parent != Key(parent)) {
            continue;
        }
        if (!started) {
            started = window.handle == Key(childAfter);
            continue;
        }
        if ((!className || EqualsIgnoreCase(window.className, *className)) &&
            (!windowName || EqualsIgnoreCase(window.title, *windowName))) {
            return VirtualHandle(window.handle);
        }
    }
    return nullptr;
}

BOOL EnumWindows(const WNDENUMPROC& callback, LPARAM data)
{
    if (!callback) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The handles are copied first, so windows created by the callback are not visited, and one
    // destroyed by an earlier callback can still be handed to a later one.
    std::vector<HWND> windows;
    {
        DesktopState& state = State();
        std::lock_guard lock(state.mutex);
        for (auto it = state.windows.rbegin(); it != state.windows.rend(); ++it) {
            const WindowRecord& window = it->second;
            if (!window.messageOnly && !window.parent && !window.destroying) {
                windows.push_back(window.handle);
            }
        }
    }
    const std::vector<HWND> others = VirtualTopLevelWindows();
    windows.insert(windows.end(), others.begin(), others.end());
    // No lock is held while the callback runs: it may call any window function.
    for (HWND hwnd : windows) {
        if (!callback(hwnd, data)) {
            break;
        }
    }
    return TRUE;
}

HWND GetParent(HWND hwnd)
{
    if (auto window = VirtualWindow(hwnd)) {
        if (window->style & WS_CHILD) {
            return VirtualHandle(window->parent);
        }
        // The owner counts as parent only for a WS_POPUP window; an overlapped window that has an
        // owner answers null.
        return (window->style & WS_POPUP) ? VirtualHandle(window->owner) : nullptr;
    }
    return WithWindow(hwnd, HWND{nullptr}, [](DesktopState&, WindowRecord& window) -> HWND {
        if (window.parent) {
            return window.parent;
        }
        return (window.style & WS_POPUP) ? window.owner : nullptr;
    });
}

BOOL IsHungAppWindow(HWND hwnd)
{
    auto window = VirtualWindow(hwnd);
    // Only a virtual window can count as hung; any other handle answers FALSE.
    return window && window->hung ? TRUE : FALSE;
}

LONG_PTR GetWindowLongPtr(HWND hwnd, int index)
{
    if (auto other = VirtualWindow(hwnd)) {
        switch (index) {
        case GWL_STYLE:
            return static_cast<LONG_PTR>(VirtualWindowStyle(*other));
        case GWL_EXSTYLE:
            return static_cast<LONG_PTR>(other->exStyle);
        case GWLP_HWNDPARENT:
            return static_cast<LONG_PTR>(other->parent ? other->parent : other->owner);
        case GWLP_ID:
            return 0;
        default:
            SetLastError(ERROR_ACCESS_DENIED); // another process's procedure and data stay its own
            return 0;
        }
    }
    return WithWindow(hwnd, LONG_PTR{0}, [&](DesktopState&, WindowRecord& window) -> LONG_PTR {
        switch (index) {
        case GWLP_WNDPROC:
            return reinterpret_cast<LONG_PTR>(window.proc);
        case GWLP_HINSTANCE:
            return reinterpret_cast<LONG_PTR>(window.instance);
        case GWLP_HWNDPARENT:
            // The owner stands in for a missing parent whatever the style, whereas GetParent gives
            // it only for popups.
            return reinterpret_cast<LONG_PTR>(window.parent ? window.parent : window.owner);
        case GWLP_ID:
            // For a child window the menu argument of CreateWindowEx carries its id, so both share
            // one field.
            return reinterpret_cast<LONG_PTR>(window.menu);
        case GWL_STYLE:
            // Visibility is joined in again: a visible window stored as WS_CHILD reads as WS_CHILD
            // | WS_VISIBLE.
            return static_cast<LONG_PTR>(window.style | (window.visible ? WS_VISIBLE : 0u));
        case GWL_EXSTYLE:
            return static_cast<LONG_PTR>(window.exStyle);
        case GWLP_USERDATA:
            return window.userData;
        default:
            // 0 can also be a genuine value, so the error is what marks a bad index.
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
    });
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value)
{
    if (IsVirtualHandle(hwnd)) {
        // Only the two style words of another application's window can be changed from here.
        if (index != GWL_STYLE && index != GWL_EXSTYLE) {
            SetLastError(VirtualWindow(hwnd) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        LONG_PTR previous = 0;
        ChangeVirtualWindow(hwnd, [&](DesktopWindow& window) {
            DWORD& field = index == GWL_STYLE ? window.style : window.exStyle;
            // Taken before the write below, and in the same form that GetWindowLongPtr answers.
            previous = static_cast<LONG_PTR>(index == GWL_STYLE ? VirtualWindowStyle(window) : field);
            field = static_cast<DWORD>(value);
        });
        return previous;
    }
    return WithWindow(hwnd, LONG_PTR{0}, [&](DesktopState& state, WindowRecord& window) -> LONG_PTR {
        LONG_PTR previous = 0;
        switch (index) {
        case GWLP_WNDPROC:
            if (value == 0) {
                SetLastError(ERROR_INVALID_PARAMETER); // a window must always have a procedure to call
                return 0;
            }
            // Handing back the old procedure is what makes subclassing possible: the new one
            // passes messages on to it through CallWindowProc.
            previous = reinterpret_cast<LONG_PTR>(window.proc);
            window.proc = reinterpret_cast<WNDPROC>(value);
            return previous;
        case GWLP_HINSTANCE:
            previous = reinterpret_cast<LONG_PTR>(window.instance);
            window.instance = reinterpret_cast<HINSTANCE>(value);
            return previous;
        case GWLP_HWNDPARENT: {
            if (window.parent) {
                SetLastError(ERROR_INVALID_INDEX); // a child's parent is not changed this way
                return 0;
            }
            HWND owner = reinterpret_cast<HWND>(value);
            // Null clears the owner. Otherwise it must be a different window with a record here,
            // since DestroyWindow finds owned windows by this field.
            if (owner && (owner == hwnd || !state.Find(owner))) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return 0;
            }
            previous = reinterpret_cast<LONG_PTR>(window.owner);
            window.owner = owner;
            return previous;
        }
        case GWLP_ID:
            previous = reinterpret_cast<LONG_PTR>(window.menu);
            window.menu = reinterpret_cast<HMENU>(value);
            return previous;
        case GWL_STYLE:
            previous = static_cast<LONG_PTR>(window.style | (window.visible ? WS_VISIBLE : 0u));
            // The visible bit is split off again so that the stored style never holds it. If it
            // stayed, a later hide would leave the window reading as visible.
            window.style = static_cast<DWORD>(value) & ~WS_VISIBLE;
            window.visible = (static_cast<DWORD>(value) & WS_VISIBLE) != 0;
            return previous;
        case GWL_EXSTYLE:
            previous = static_cast<LONG_PTR>(window.exStyle);
            window.exStyle = static_cast<DWORD>(value);
            return previous;
        case GWLP_USERDATA:
            previous = window.userData;
            window.userData = value;
            return previous;
        default:
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
    });
}

LRESULT CallWindowProc(WNDPROC previous, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Calls the procedure directly on the calling thread, with no handle check and no lock.
    return previous ? previous(hwnd, message, wParam, lParam) : 0;
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM, LPARAM lParam)
{
    switch (message) {
    case WM_NCCREATE:
        // CreateWindowEx takes FALSE as a refusal, so a procedure that passes this message on lets
        // creation proceed. WM_CREATE falls to the default 0, which is not the refusing -1.
        return TRUE;
    case WM_NCHITTEST: {
        RECT rect;
        // The macros sign-extend each 16-bit half, so points left of or above the origin stay
        // negative: a low half of 0xFFF6 gives x -10.
        const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (!GetWindowRect(hwnd, &rect)) {
            return HTNOWHERE;
        }
        // Left and top edges belong to the window, right and bottom do not: between left 0 and
        // right 100, x 99 is inside and x 100 is not.
        const bool inside = point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
        return inside ? HTCLIENT : HTNOWHERE;
    }
    case WM_CLOSE:
        // A procedure that wants to keep its window open handles WM_CLOSE itself and does not pass
        // it on.
        DestroyWindow(hwnd);
        return 0;
    case WM_PAINT:
        DefaultPaint(hwnd);
        return 0;
    default:
        return 0;
    }
}

BOOL SetWindowText(HWND hwnd, std::string_view text)
{
    if (IsVirtualHandle(hwnd)) {
        return ChangeVirtualWindow(hwnd, [&](DesktopWindow& window) { window.title = std::string(text); });
    }
    return WithWindow(hwnd, BOOL{FALSE}, [&](DesktopState&, WindowRecord& window) -> BOOL {
        // Stored as a copy, so the caller's text need not outlive the call.
        window.title = std::string(text);
        return TRUE;
    });
}

std::string GetWindowText(HWND hwnd)
{
    // Another process's title is read without a message, so a hung window answers too.
    if (auto other = VirtualWindow(hwnd)) {
        return other->title;
    }
    // The title is copied under the lock. An empty answer can mean an empty title or an unknown
    // handle; only the second sets the error here.
    return WithWindow(hwnd, std::string(), [](DesktopState&, WindowRecord& window) { return window.title; });
}

std::string GetClassName(HWND hwnd)
{
    if (auto other = VirtualWindow(hwnd)) {
        return other->className;
    }
    return WithWindow(hwnd, std::string(), [](DesktopState&, WindowRecord& window) { return window.className; });
}

BOOL GetWindowRect(HWND hwnd, RECT* rect)
{
    // The handle is resolved before the pointer is checked, so a bad handle with a null `rect`
    // reports the handle.
    if (auto other = VirtualWindow(hwnd)) {
        if (!rect) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        *rect = VirtualWindowRect(*other);
        return TRUE;
    }
    return WithWindow(hwnd, BOOL{FALSE}, [&](DesktopState&, WindowRecord& window) -> BOOL {
        if (!rect) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        *rect = window.rect;
        return TRUE;
    });
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId)
{
    if (auto other = VirtualWindow(hwnd)) {
        if (processId) {
            *processId = other->processId;
        }
        return other->threadId;
    }
    if (IsSharedWindowHandle(hwnd)) {
        // Another process's window: its process is known, its threads are not.
        if (processId) {
            *processId = SharedWindowProcess(hwnd);
        }
        // A thread id of 0 therefore does not prove failure: a shared window answers 0 with its
        // process filled in.
        return 0;
    }
    return WithWindow(hwnd, DWORD{0}, [&](DesktopState&, WindowRecord& window) -> DWORD {
        if (processId) {
            *processId = GetCurrentProcessId();
        }
        return window.threadId;
    });
}

BOOL SetForegroundWindow(HWND hwnd)
{
    DesktopState& state = State();
    // Read before the lock below, because GetForegroundWindow takes it too. It is compared at the
    // end to see whether anything changed.
    const HWND before = GetForegroundWindow();
    bool done = false;
    DWORD thread = 0;
    bool own = false;
    if (IsVirtualHandle(hwnd)) {
        bool refused = false;
        {
            // The flag is read under a short lock of its own, which is released before the virtual
            // desktop is read or updated.
            std::lock_guard lock(state.mutex);
            refused = state.foregroundRefused;
        }
        const auto window = refused ? std::nullopt : VirtualWindow(hwnd);
        done = window.has_value();
        if (done) {
            thread = window->threadId;
            // Kept in the file too, for the other processes of the root.
            (void)UpdateCurrentDesktop([&](VirtualDesktop& desktop) {
                desktop.foreground = reinterpret_cast<std::uintptr_t>(hwnd);
            });
            std::lock_guard lock(state.mutex);
            // GetForegroundWindow looks here first; without this it would go on answering an
            // earlier own window.
            state.foreground = hwnd;
        }
    } else if (IsSharedWindowHandle(hwnd)) {
        // Another process's window: the desktop brings it forward.
        done = IsSharedWindowAlive(hwnd);
        RecordDesktopOperation({.operation = "SetForegroundWindow", .hwnd = hwnd, .succeeded = done});
        // Returns early, so the local foreground stays as it is and no event is raised from here.
        return done ? TRUE : FALSE;
    } else {
        std::lock_guard lock(state.mutex);
        WindowRecord* window = state.Find(hwnd);
        // A window being destroyed is refused as well: DestroyWindow clears the foreground once,
        // and setting it after that would leave a dead handle there.
        if (window && !window->messageOnly && !window->parent && !window->destroying && !state.foregroundRefused) {
            state.foreground = hwnd;
            thread = window->threadId;
            own = true;
            done = true;
        }
    }
    RecordDesktopOperation({.operation = "SetForegroundWindow", .hwnd = hwnd, .succeeded = done});
    // Raised after the change and outside the lock. Bringing the same window forward twice raises
    // one event, and `own` lets hooks with WINEVENT_SKIPOWNPROCESS pass over this process's
    // windows.
    if (done && before != hwnd) {
        RaiseWinEvent(EVENT_SYSTEM_FOREGROUND, hwnd, 0, 0, thread, GetClock().TickCount32(), own);
    }
    return done ? TRUE : FALSE;
}

HWND GetForegroundWindow()
{
    {
        DesktopState& state = State();
        std::lock_guard lock(state.mutex);
        // The local choice wins; only when it is null does the current desktop's stored foreground
        // count.
        if (state.foreground) {
            return state.foreground;
        }
    }
    return VirtualHandle(CurrentDesktop()->foreground);
}

void SetForegroundRefusedForTest(bool refused)
{
    DesktopState& state = State();
    std::lock_guard lock(state.mutex);
    // While set, SetForegroundWindow answers FALSE for own and virtual windows; its branch for
    // shared windows does not look at the flag.
    state.foregroundRefused = refused;
}

} // namespace Platform
