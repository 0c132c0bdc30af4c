/*
 * Reads and writes a display's gamma ramp by device name, with a device context that lives for a
 * single call. GammaDeviceOf reduces a monitor's name to the adapter's name; the get and set
 * functions do not call it, so callers pass them a reduced name.
 */
#include "Vistrel/display/GdiGamma.h"

#include "Platform/core/ConsoleOutput.h"

#include <cstdio>

namespace {

HDC DeviceContextOf(const std::string& device)
{
    HDC dc = Platform::CreateDC({}, device);
    if (!dc) {
        Platform::WriteConsoleText("Could Not Retrieve Device Context Of The Desktop Window");
    }
    return dc;
}

} // namespace

std::string GammaDeviceOf(const std::string& deviceName)
{
    if (deviceName.empty()) {
        return "\\\\.\\Display1";
    }
    // The monitor part starts at the separator in front of "Monitor".
    const auto monitor = deviceName.find("Monitor");
    if (monitor == std::string::npos) {
        return deviceName;
    }
    // Drops the separator too: "\\.\DISPLAY2\Monitor0" has "Monitor" at 13, so 12 characters
    // remain. The test for 0 keeps the unsigned subtraction from wrapping.
    return deviceName.substr(0, monitor == 0 ? 0 : monitor - 1);
}

BOOL SetGdiGammaRamp(const std::string& device, const Platform::GammaRamp& ramp)
{
    HDC dc = DeviceContextOf(device);
    if (!dc) {
        return FALSE;
    }
    const BOOL ok = Platform::SetDeviceGammaRamp(dc, ramp);
    Platform::DeleteDC(dc);
    return ok;
}

BOOL GetGdiGammaRamp(const std::string& device, Platform::GammaRamp& ramp)
{
    HDC dc = DeviceContextOf(device);
    if (!dc) {
        return FALSE;
    }
    const BOOL ok = Platform::GetDeviceGammaRamp(dc, ramp);
    Platform::DeleteDC(dc);
    return ok;
}
