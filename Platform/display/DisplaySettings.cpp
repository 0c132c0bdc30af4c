#include "Platform/display/DisplaySettings.h"

#include "Platform/core/Text.h"
#include "Platform/machine/CurrentMachine.h"

namespace Platform {

BOOL EnumDisplaySettingsA(const char* device, DWORD mode, DEVMODEA* out)
{
    if (!device || !out || (mode != ENUM_CURRENT_SETTINGS && mode != ENUM_REGISTRY_SETTINGS)) {
        return FALSE;
    }
    const auto machine = CurrentMachine();
    for (const auto& adapter : machine->adapters) {
        for (const auto& output : adapter.outputs) {
            if (adapter.software || !EqualsIgnoreCase(output.deviceName, device)) {
                continue;
            }
            if (!output.attachedToDesktop || output.monitors.empty()) {
                return FALSE;
            }
            const auto& monitor = output.monitors.front();
            DEVMODEA settings;
            settings.dmDeviceName = output.deviceName;
            settings.dmFields = DM_POSITION | DM_DISPLAYORIENTATION | DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT |
                                DM_DISPLAYFREQUENCY;
            settings.dmPosition = POINT{output.desktop.left, output.desktop.top};
            settings.dmDisplayOrientation = output.rotation >= 1 && output.rotation <= 4 ? output.rotation - 1 : 0;
            settings.dmBitsPerPel = 32;
            settings.dmPelsWidth = static_cast<DWORD>(output.desktop.right - output.desktop.left);
            settings.dmPelsHeight = static_cast<DWORD>(output.desktop.bottom - output.desktop.top);
            settings.dmDisplayFrequency = static_cast<DWORD>(monitor.refreshHz);
            *out = settings;
            return TRUE;
        }
    }
    return FALSE;
}

} // namespace Platform
