// Session-change and power-setting notice registrations of windows, recorded
// for tests; the notices themselves are injected as WM_WTSSESSION_CHANGE and
// WM_POWERBROADCAST.
#pragma once

#include "Platform/core/WinTypes.h"

#include <vector>

using HPOWERNOTIFY = void*;

inline constexpr DWORD NOTIFY_FOR_THIS_SESSION = 0;
inline constexpr DWORD DEVICE_NOTIFY_WINDOW_HANDLE = 0;

// {02731015-4510-4526-99E6-E5A17EBD1AEA}
inline constexpr GUID GUID_MONITOR_POWER_ON = {0x02731015, 0x4510, 0x4526, {0x99, 0xE6, 0xE5, 0xA1, 0x7E, 0xBD, 0x1A, 0xEA}};

// WM_POWERBROADCAST's wParam of a power-setting notice; its lParam points at
// the record below, whose data runs DataLength bytes from Data on.
inline constexpr WPARAM PBT_POWERSETTINGCHANGE = 0x8013;
struct POWERBROADCAST_SETTING {
    GUID PowerSetting;
    DWORD DataLength = 0;
    BYTE Data[1] = {};
};

namespace Platform {

// FALSE for a window that is gone.
[[nodiscard]] BOOL WTSRegisterSessionNotification(HWND hwnd, DWORD flags);
BOOL WTSUnRegisterSessionNotification(HWND hwnd);
[[nodiscard]] HPOWERNOTIFY RegisterPowerSettingNotification(HWND hwnd, const GUID& setting, DWORD flags);

std::vector<HWND> SessionNotificationWindows();
struct PowerSettingRegistration {
    HWND hwnd = nullptr;
    GUID setting;
};
std::vector<PowerSettingRegistration> PowerSettingRegistrations();
void ResetSessionNotificationsForTest();

} // namespace Platform
