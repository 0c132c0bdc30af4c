/*
 * Reads and changes display modes through the Windows display settings API. The functions that
 * take an IDisplay first fetch the display's record, whose adapter device name is what the API
 * wants; both mode changes go through Change, which also stores the mode in the registry.
 * GetCurrentMode works on IDisplaySettings instead, as it needs the mode list.
 */
#include "Vistrel/plugins/displays/DisplayModes.h"

#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/features/IDisplaySettings.h"

#include "Platform/core/Text.h"

namespace Lumira::DisplayModes {

using namespace Platform;

namespace {

// Once as asked, then with the size alone after a bad mode.
bool Change(const std::u16string& device, DEVMODEW& mode)
{
    LONG result = ChangeDisplaySettingsExW(device.c_str(), &mode, nullptr, CDS_UPDATEREGISTRY, nullptr);
    // The refused part may be the refresh rate or colour depth, so the retry asks for the size
    // alone. After ApplyDisplayMode the caller's structure keeps the reduced dmFields.
    if (result == DISP_CHANGE_BADMODE) {
        mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
        result = ChangeDisplaySettingsExW(device.c_str(), &mode, nullptr, CDS_UPDATEREGISTRY, nullptr);
    }
    return result != DISP_CHANGE_BADMODE;
}

} // namespace

bool GetCurrentDisplayMode(IDisplay& displays, std::uint32_t display, DEVMODEW& mode)
{
    mode.dmSize = 220;
    DisplayInfo record;
    if (!displays.GetDisplayInfo(display, record)) {
        return false;
    }
    return EnumDisplaySettingsW(Utf8ToUtf16(record.adapterDeviceName).c_str(), ENUM_CURRENT_SETTINGS, &mode) != FALSE;
}

bool ApplyDisplayMode(IDisplay& displays, std::uint32_t display, DEVMODEW& mode)
{
    DisplayInfo record;
    if (!displays.GetDisplayInfo(display, record)) {
        return false;
    }
    return Change(Utf8ToUtf16(record.adapterDeviceName), mode);
}

bool SetNativeResolution(IDisplay& displays, std::uint32_t display)
{
    DisplayInfo record;
    if (!displays.GetDisplayInfo(display, record)) {
        return false;
    }
    const std::u16string device = Utf8ToUtf16(record.adapterDeviceName);
    DEVMODEW request;
    request.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
    request.dmBitsPerPel = 32;
    request.dmPelsWidth = static_cast<DWORD>(record.nativeWidth);
    request.dmPelsHeight = static_cast<DWORD>(record.nativeHeight);
    request.dmDisplayFrequency = static_cast<DWORD>(record.nativeRefresh);
    DEVMODEW current;
    if (EnumDisplaySettingsW(device.c_str(), ENUM_CURRENT_SETTINGS, &current)) {
        // The current size is compared as turned, while the record's size is not: at 90 degrees a
        // native 2560 by 1440 becomes a request for 1440 by 2560. If the current mode cannot be
        // read, the size is asked for unturned.
        if (current.dmDisplayOrientation == DMDO_90 || current.dmDisplayOrientation == DMDO_270) {
            std::swap(request.dmPelsWidth, request.dmPelsHeight);
        }
        // Only the size is compared, so a different refresh rate or colour depth alone changes
        // nothing.
        if (current.dmPelsWidth == request.dmPelsWidth && current.dmPelsHeight == request.dmPelsHeight) {
            return false;
        }
    }
    return Change(device, request);
}

bool GetCurrentMode(IDisplaySettings& settings, std::uint32_t display, DisplaySetting& entry)
{
    DEVMODEW current;
    if (!settings.GetCurrentDisplayMode(display, current)) {
        return false;
    }
    std::vector<DisplaySetting> modes;
    settings.GetModeList(display, modes);
    for (const auto& mode : modes) {
        // The first entry of that size wins whatever the refresh rate; entry is left as it was
        // when none fits.
        if (mode.width == current.dmPelsWidth && mode.height == current.dmPelsHeight) {
            entry = mode;
            return true;
        }
    }
    return false;
}

} // namespace Lumira::DisplayModes
