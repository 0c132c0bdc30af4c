// Touch and gesture input, injected by tests and the desktop driver since no
// screen is touched here. A window registered with RegisterTouchWindow gets
// WM_TOUCH (posted: the count in wParam's low word, a touch input handle in
// lParam) whose inputs GetTouchInputInfo copies out; any window gets
// WM_GESTURE (posted, a gesture information handle in lParam) and
// WM_GESTURENOTIFY (sent, its record in lParam). A handle holds exactly the
// inputs injected: a reader asking for more gets those and no more.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstddef>
#include <optional>
#include <vector>

inline constexpr UINT WM_GESTURE = 0x0119;
inline constexpr UINT WM_GESTURENOTIFY = 0x011A;
inline constexpr UINT WM_TOUCH = 0x0240;

using HTOUCHINPUT = struct HTOUCHINPUT__*;
using HGESTUREINFO = struct HGESTUREINFO__*;

inline constexpr ULONG TWF_FINETOUCH = 0x00000001;
inline constexpr ULONG TWF_WANTPALM = 0x00000002;

inline constexpr DWORD TOUCHEVENTF_MOVE = 0x0001;
inline constexpr DWORD TOUCHEVENTF_DOWN = 0x0002;
inline constexpr DWORD TOUCHEVENTF_UP = 0x0004;
inline constexpr DWORD TOUCHEVENTF_INRANGE = 0x0008;
inline constexpr DWORD TOUCHEVENTF_PRIMARY = 0x0010;

struct TOUCHINPUT {
    LONG x = 0; // hundredths of a pixel, screen coordinates
    LONG y = 0;
    HANDLE hSource = nullptr;
    DWORD dwID = 0;
    DWORD dwFlags = 0;
    DWORD dwMask = 0;
    DWORD dwTime = 0;
    ULONG_PTR dwExtraInfo = 0;
    DWORD cxContact = 0;
    DWORD cyContact = 0;
};

inline constexpr DWORD GID_BEGIN = 1;
inline constexpr DWORD GID_END = 2;
inline constexpr DWORD GID_ZOOM = 3;
inline constexpr DWORD GID_PAN = 4;
inline constexpr DWORD GID_ROTATE = 5;
inline constexpr DWORD GID_TWOFINGERTAP = 6;
inline constexpr DWORD GID_PRESSANDTAP = 7;

inline constexpr DWORD GF_BEGIN = 0x00000001;
inline constexpr DWORD GF_INERTIA = 0x00000002;
inline constexpr DWORD GF_END = 0x00000004;

struct POINTS {
    SHORT x = 0;
    SHORT y = 0;
};

struct GESTUREINFO {
    UINT cbSize = sizeof(GESTUREINFO);
    DWORD dwFlags = 0;
    DWORD dwID = 0;
    HWND hwndTarget = nullptr;
    POINTS ptsLocation; // screen coordinates
    DWORD dwInstanceID = 0;
    DWORD dwSequenceID = 0;
    ULONGLONG ullArguments = 0; // zoom: the distance between the fingers
    UINT cbExtraArgs = 0;
};

struct GESTURENOTIFYSTRUCT {
    UINT cbSize = sizeof(GESTURENOTIFYSTRUCT);
    DWORD dwFlags = 0;
    HWND hwndTarget = nullptr;
    POINTS ptsLocation;
    DWORD dwInstanceID = 0;
};

namespace Platform {

// Inputs one WM_TOUCH carries at most; more are refused when injected.
inline constexpr std::size_t MaxTouchInputs = 256;
// Handles not yet closed that are kept; older ones are closed for their reader.
inline constexpr std::size_t MaxOpenInputHandles = 256;

// FALSE with ERROR_INVALID_WINDOW_HANDLE for a window that is gone or another
// application's. Registration again replaces the flags.
[[nodiscard]] BOOL RegisterTouchWindow(HWND hwnd, ULONG flags);
BOOL UnregisterTouchWindow(HWND hwnd);
// Whether the window is registered, with its flags (`flags` may be null).
BOOL IsTouchWindow(HWND hwnd, ULONG* flags);

// Copies min(`count`, the inputs the handle holds) inputs; entries past those
// are left as they were. FALSE with ERROR_INVALID_HANDLE for a closed or
// unknown handle, ERROR_INVALID_PARAMETER for a null buffer, no count or
// `size` other than sizeof(TOUCHINPUT).
[[nodiscard]] BOOL GetTouchInputInfo(HTOUCHINPUT input, UINT count, TOUCHINPUT* inputs, int size);
BOOL CloseTouchInputHandle(HTOUCHINPUT input);

// FALSE with ERROR_INVALID_HANDLE for a closed or unknown handle and
// ERROR_INVALID_PARAMETER for a null record or a wrong cbSize.
[[nodiscard]] BOOL GetGestureInfo(HGESTUREINFO gesture, GESTUREINFO* info);
BOOL CloseGestureInfoHandle(HGESTUREINFO gesture);

// Injection. `claimedCount` puts another count into wParam than the inputs
// hold (a lying message); the handle still holds only `inputs`. FALSE when
// the window is not registered for touch, there are no or too many inputs,
// or the post fails.
[[nodiscard]] BOOL InjectTouchInputs(HWND hwnd, const std::vector<TOUCHINPUT>& inputs,
                                     std::optional<WORD> claimedCount = std::nullopt);
// Posts WM_GESTURE with wParam the gesture id and the record (its target set
// to `hwnd`) behind the handle.
[[nodiscard]] BOOL InjectGesture(HWND hwnd, const GESTUREINFO& info);
// Sends WM_GESTURENOTIFY on the window's thread; the window procedure's answer.
LRESULT InjectGestureNotify(HWND hwnd, POINTS location);

// Handles injected and not yet closed, for tests that look for leaks.
std::size_t OpenInputHandlesForTest();

} // namespace Platform
