// The notification area: icons by (window, id), their callback message and
// tip, and the balloons shown on them, recorded with the clock's tick count.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

inline constexpr DWORD NIM_ADD = 0;
inline constexpr DWORD NIM_MODIFY = 1;
inline constexpr DWORD NIM_DELETE = 2;

inline constexpr UINT NIF_MESSAGE = 0x01;
inline constexpr UINT NIF_ICON = 0x02;
inline constexpr UINT NIF_TIP = 0x04;
inline constexpr UINT NIF_INFO = 0x10;

inline constexpr DWORD NIIF_NONE = 0;
inline constexpr DWORD NIIF_INFO = 1;
inline constexpr DWORD NIIF_WARNING = 2;
inline constexpr DWORD NIIF_ERROR = 3;
inline constexpr DWORD NIIF_USER = 4;
inline constexpr DWORD NIIF_ICON_MASK = 0x0F;

struct NOTIFYICONDATAW {
    DWORD cbSize = 976;
    HWND hWnd = nullptr;
    UINT uID = 0;
    UINT uFlags = 0;
    UINT uCallbackMessage = 0;
    HICON hIcon = nullptr;
    std::u16string szTip;       // at most 127 characters
    std::u16string szInfo;      // at most 255 characters
    UINT uTimeout = 0;
    std::u16string szInfoTitle; // at most 63 characters
    DWORD dwInfoFlags = 0;
};

namespace Platform {

// NIM_ADD needs a live window and an id not yet added; NIM_MODIFY and
// NIM_DELETE need an icon added by that window and id: FALSE otherwise.
[[nodiscard]] BOOL Shell_NotifyIconW(DWORD message, const NOTIFYICONDATAW& data);

struct NotifyIcon {
    HWND hwnd = nullptr;
    UINT id = 0;
    UINT callbackMessage = 0;
    std::string tip;
};
std::vector<NotifyIcon> NotifyIcons();

struct Balloon {
    HWND hwnd = nullptr;
    UINT id = 0;
    std::string title;
    std::string text;
    UINT timeoutMs = 0;
    DWORD infoFlags = 0;
    std::uint64_t tick = 0;
};
// Oldest first; only the last MaxRecordedBalloons are kept, so a run of
// days keeps a bounded record.
inline constexpr std::size_t MaxRecordedBalloons = 64;
std::vector<Balloon> Balloons();

void ResetNotifyIconsForTest();

} // namespace Platform
