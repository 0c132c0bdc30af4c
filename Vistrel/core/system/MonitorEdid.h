// A monitor's EDID as the monitor's device instance keeps it in the registry.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/display/DisplayDevices.h"

#include <span>

namespace Lumira {

// The EDID of the `monitor`-th active monitor (counted from 1 over the
// adapters in order). True when it was read.
bool GetEdidFromRegistry(int monitor, std::span<BYTE> buffer);

// The EDID of the monitor's device instance: the buffer is cleared and gets
// as much of the stored bytes (at most 1000) as it holds. False when the
// device id cannot be read, no instance has the monitor's driver key, or the
// instance keeps no EDID.
bool ReadMonitorEdid(const Platform::DISPLAY_DEVICEW& monitor, std::span<BYTE> buffer);

} // namespace Lumira
