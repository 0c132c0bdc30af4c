/*
 * Collects the device id of each display adapter, counting the index up until the enumeration
 * fails; the null name asks for adapters instead of monitors.
 */
#include "Tarnel/probes/PlatformProbes.h"

#include "Platform/display/DisplayDevices.h"

namespace Tarnel {

std::vector<std::u16string> EnumAdapterDeviceIds()
{
    std::vector<std::u16string> ids;
    Platform::DISPLAY_DEVICEW device;
    for (DWORD index = 0; Platform::EnumDisplayDevicesW(nullptr, index, &device, 0); ++index) {
        ids.push_back(device.DeviceID);
    }
    return ids;
}

} // namespace Tarnel
