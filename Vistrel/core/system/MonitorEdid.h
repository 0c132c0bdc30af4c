// A monitor's EDID as the monitor's device instance keeps it in the registry.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/display/DisplayDevices.h"

#include "Platform/registry/RegistryKey.h"

#include <optional>
#include <span>
#include <string>

namespace Lumira {

// The EDID of the `monitor`-th active monitor (counted from 1 over the
// adapters in order). True when it was read.
bool GetEdidFromRegistry(int monitor, std::span<BYTE> buffer);

// The EDID of the monitor's device instance: the buffer is cleared and gets
// as much of the stored bytes (at most 1000) as it holds. False when the
// device id cannot be read, no instance has the monitor's driver key, or the
// instance keeps no EDID.
bool ReadMonitorEdid(const Platform::DISPLAY_DEVICEW& monitor, std::span<BYTE> buffer);

// The instance under HKLM\<monitorKeyPath> (walked from the last) whose
// "Driver" equals `driverKey` (ignoring case) and that has "Device Parameters".
std::optional<Platform::RegistryKey> OpenMonitorInstance(const std::string& monitorKeyPath, const std::string& driverKey);

inline constexpr std::size_t MonitorRegistryEdidSize = 128;
inline constexpr std::size_t MonitorDescriptionLimit = 300;

// The instance's "DeviceDesc" (at most 300 bytes) and the first 128 bytes of
// its "EDID" (the rest zero when fewer are stored). Whether an EDID was read.
bool ReadMonitorRegistryEdid(const std::string& monitorKeyPath, const std::string& driverKey,
                             std::span<BYTE, MonitorRegistryEdidSize> edid, std::string* description);

} // namespace Lumira
