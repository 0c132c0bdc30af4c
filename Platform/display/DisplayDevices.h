// EnumDisplayDevices over the simulated machine: with no device name, the
// sources of every hardware adapter in order; with a source's name, the
// monitors on it.
#pragma once

#include "Platform/core/WinTypes.h"

#include <string>

namespace Platform {

// Adapter (source) state flags.
inline constexpr DWORD DISPLAY_DEVICE_ATTACHED_TO_DESKTOP = 0x00000001;
inline constexpr DWORD DISPLAY_DEVICE_PRIMARY_DEVICE = 0x00000004;
inline constexpr DWORD DISPLAY_DEVICE_MIRRORING_DRIVER = 0x00000008;
inline constexpr DWORD DISPLAY_DEVICE_REMOTE = 0x04000000;
// Monitor state flags.
inline constexpr DWORD DISPLAY_DEVICE_ACTIVE = 0x00000001;
inline constexpr DWORD DISPLAY_DEVICE_ATTACHED = 0x00000002;

// Monitors: DeviceID is the device interface name ("\\?\DISPLAY#...") in place
// of the device id ("MONITOR\...").
inline constexpr DWORD EDD_GET_DEVICE_INTERFACE_NAME = 0x00000001;

struct DISPLAY_DEVICEW {
    std::u16string DeviceName;   // "\\.\DISPLAY1", or "\\.\DISPLAY1\Monitor0"
    std::u16string DeviceString; // adapter description, or the monitor's name
    DWORD StateFlags = 0;
    std::u16string DeviceID;     // "PCI\VEN_...&SUBSYS_...", or "MONITOR\<hardware id>\<driver key>"
    std::u16string DeviceKey;    // the device's registry key in kernel form
};

struct DISPLAY_DEVICEA {
    std::string DeviceName;
    std::string DeviceString;
    DWORD StateFlags = 0;
    std::string DeviceID;
    std::string DeviceKey;
};

// `device` nullptr: the index-th source of the machine's hardware adapters
// (render-only adapters have none). Otherwise the index-th monitor of the
// source of that name (compared without regard to case). FALSE, with `out`
// left as it was, when there is no such device.
[[nodiscard]] BOOL EnumDisplayDevicesW(const char16_t* device, DWORD index, DISPLAY_DEVICEW* out, DWORD flags);
[[nodiscard]] BOOL EnumDisplayDevicesA(const char* device, DWORD index, DISPLAY_DEVICEA* out, DWORD flags);

} // namespace Platform
