/*
 * Walks the display adapters in enumeration order and stops at the first whose DeviceID holds a
 * Pellin list entry; finding none gives false.
 */
#include "Vistrel/core/detection/ListedAdapter.h"

#include "Platform/display/DisplayDevices.h"

#include "Tarnel/lists/PlatformLists.h"

namespace Lumira {

bool IsListedAdapterPresent()
{
    Platform::DISPLAY_DEVICEW device;
    for (DWORD i = 0; Platform::EnumDisplayDevicesW(nullptr, i, &device, 0); ++i) {
        if (Tarnel::IdHoldsListEntry(device.DeviceID, Tarnel::PellinPlatformIds)) {
            return true;
        }
    }
    return false;
}

} // namespace Lumira
