// Windows: creation and destruction with their messages, lookup, the window
// procedure chain (subclassing), window data and visibility. A window belongs to
// the thread that created it; its messages run on that thread.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/desktop/WindowClass.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Styles.
inline constexpr DWORD WS_OVERLAPPED = 0x00000000u;
inline constexpr DWORD WS_POPUP = 0x80000000u;
inline constexpr DWORD WS_CHILD = 0x40000000u;
inline constexpr DWORD WS_MINIMIZE = 0x20000000u;
inline constexpr DWORD WS_VISIBLE = 0x10000000u;
inline constexpr DWORD WS_DISABLED = 0x08000000u;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000u;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000u;
inline constexpr DWORD WS_MAXIMIZE = 0x01000000u;
inline constexpr DWORD WS_CAPTION = 0x00C00000u;
inline constexpr DWORD WS_BORDER = 0x00800000u;
inline constexpr DWORD WS_SYSMENU = 0x00080000u;
inline constexpr DWORD WS_THICKFRAME = 0x00040000u;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000u;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000u;
inline constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

inline constexpr DWORD WS_EX_TOPMOST = 0x00000008u;
inline constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080u;
inline constexpr DWORD WS_EX_APPWINDOW = 0x00040000u;
inline constexpr DWORD WS_EX_LAYERED = 0x00080000u;
inline constexpr DWORD WS_EX_NOACTIVATE = 0x08000000u;

inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

// The parent that makes a window message-only: no position, never enumerated
// or found by FindWindow, only by FindWindowEx under HWND_MESSAGE.
inline const HWND HWND_MESSAGE = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-3));

// Indexes of Get/SetWindowLongPtr.
inline constexpr int GWLP_WNDPROC = -4;
inline constexpr int GWLP_HINSTANCE = -6;
inline constexpr int GWLP_HWNDPARENT = -8;
inline constexpr int GWLP_ID = -12;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWLP_USERDATA = -21;

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;
inline constexpr int SW_SHOWDEFAULT = 10;

// lParam of WM_NCCREATE and WM_CREATE.
struct CREATESTRUCT {
    void* lpCreateParams = nullptr;
    HINSTANCE hInstance = nullptr;
    HMENU hMenu = nullptr;
    HWND hwndParent = nullptr;
    int cy = 0;
    int cx = 0;
    int y = 0;
    int x = 0;
    LONG style = 0;
    const char* lpszName = nullptr;  // UTF-8, valid during the message
    const char* lpszClass = nullptr; // UTF-8, valid during the message
    DWORD dwExStyle = 0;
};

namespace Platform {

// Sends WM_NCCREATE (FALSE aborts) and WM_CREATE (-1 aborts) to the class's
// procedure on the calling thread, which owns the window from then on. Null on
// failure: ERROR_CANNOT_FIND_WND_CLASS, ERROR_INVALID_WINDOW_HANDLE (parent),
// ERROR_TLW_WITH_WSCHILD (WS_CHILD without a parent). `parent` HWND_MESSAGE makes
// a message-only window; a parent without WS_CHILD becomes the owner, which
// may be another application's window.
[[nodiscard]] HWND CreateWindowEx(DWORD exStyle, std::string_view className, std::string_view windowName, DWORD style,
                                  int x, int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                                  void* param);

// Only the owning thread may destroy (else ERROR_ACCESS_DENIED). Destroys the
// windows it owns first, then sends WM_DESTROY to it and then to its children,
// then WM_NCDESTROY to the children and last to it. Its timers, hot keys and
// queued messages go with it; the handle is never reused.
BOOL DestroyWindow(HWND hwnd);
// What the stand-ins that keep something per window (its surface, its
// layered image) hear of, on the thread that made the change, with no desktop
// lock held: a window of this process went (destroyed, or its thread ended;
// handles are never reused, so a late call finds nothing), or one that was
// shown was hidden (shown again, it is invalid all over and painted anew).
enum class WindowChange { Gone, Hidden };
using WindowChangeHandler = void (*)(HWND hwnd, WindowChange change);
void AddWindowChangeHandler(WindowChangeHandler handler);

// When a thread ends, its windows vanish without further messages.
BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
// Returns whether the window was visible before.
BOOL ShowWindow(HWND hwnd, int command);

// Top-level, not message-only windows, newest first; nullopt matches any
// class or title, both compared ignoring case.
HWND FindWindow(std::optional<std::string_view> className, std::optional<std::string_view> windowName);
// Children of `parent` (null: top-level windows; HWND_MESSAGE: message-only
// windows), starting after `childAfter` (null: from the newest).
HWND FindWindowEx(HWND parent, HWND childAfter, std::optional<std::string_view> className,
                  std::optional<std::string_view> windowName);

using WNDENUMPROC = std::function<BOOL(HWND, LPARAM)>;
// Every top-level, not message-only window: this process's newest first, then
// the virtual desktop's in its z-order; stops when the callback answers FALSE.
BOOL EnumWindows(const WNDENUMPROC& callback, LPARAM data);
// A child's parent; a WS_POPUP window's owner; otherwise null.
HWND GetParent(HWND hwnd);
// Whether another application's window has stopped answering messages.
BOOL IsHungAppWindow(HWND hwnd);

// The virtual desktop's windows (another application's) answer the calls
// below from their records; only their styles may be changed
// (ERROR_ACCESS_DENIED for other indexes), and they cannot be destroyed.
// GWLP_WNDPROC replaces the window procedure (subclassing: keep the old one and
// pass messages on with CallWindowProc); a null procedure is refused. 0 with
// ERROR_INVALID_INDEX or ERROR_INVALID_WINDOW_HANDLE on failure; success leaves
// the last error alone, as a previous value may be 0.
LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);

LRESULT CallWindowProc(WNDPROC previous, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// WM_NCCREATE: TRUE; WM_CLOSE: DestroyWindow; everything else 0.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

[[nodiscard]] BOOL SetWindowText(HWND hwnd, std::string_view text);
// Empty with ERROR_INVALID_WINDOW_HANDLE for a window that is gone.
std::string GetWindowText(HWND hwnd);
std::string GetClassName(HWND hwnd);
[[nodiscard]] BOOL GetWindowRect(HWND hwnd, RECT* rect);

// The creating thread's id (0 for a window that is gone); `processId` may be null.
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId);

// Fails for message-only and child windows, for windows that are gone, and
// while a test refuses foreground changes. A change of the foreground window
// raises EVENT_SYSTEM_FOREGROUND.
[[nodiscard]] BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
void SetForegroundRefusedForTest(bool refused);

} // namespace Platform
