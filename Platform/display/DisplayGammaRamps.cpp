// The display SDK's flat form of the gamma road, over the one per-device
// store of GammaRamps.h.
#include "Platform/display/DisplayGammaRamps.h"

#include "Platform/display/GammaRamps.h"

namespace Platform {

namespace {

// Entry i of channel c sits at c * 256 + i in the flat array, so flat entry 261 becomes entry 5 of
// channel 1, green.
GammaRamp Channels(const DisplayGammaRamp& flat)
{
    GammaRamp ramp{};
    for (std::size_t c = 0; c < 3; ++c) {
        for (std::size_t i = 0; i < 256; ++i) {
            ramp[c][i] = flat[c * 256 + i];
        }
    }
    return ramp;
}

// The inverse of Channels with the same index rule: the last blue entry lands at 2 * 256 + 255 =
// 767. Both must keep one channel order, or colours would swap between setting and reading.
DisplayGammaRamp Flat(const GammaRamp& ramp)
{
    DisplayGammaRamp flat{};
    for (std::size_t c = 0; c < 3; ++c) {
        for (std::size_t i = 0; i < 256; ++i) {
            flat[c * 256 + i] = ramp[c][i];
        }
    }
    return flat;
}

} // namespace

HDC CreateDisplayDC(std::string_view deviceName) { return CreateDC("DISPLAY", deviceName); }

BOOL DeleteDisplayDC(HDC dc) { return DeleteDC(dc); }

BOOL SetDisplayGammaRamp(HDC dc, const DisplayGammaRamp& ramp) { return SetDeviceGammaRamp(dc, Channels(ramp)); }

BOOL GetDisplayGammaRamp(HDC dc, DisplayGammaRamp& ramp)
{
    // Read into a local first, so a failed read leaves the caller's ramp as it was.
    GammaRamp channels{};
    if (!GetDeviceGammaRamp(dc, channels)) {
        return FALSE;
    }
    ramp = Flat(channels);
    return TRUE;
}

std::optional<DisplayGammaRamp> LastDisplayGammaRamp(std::string_view deviceName)
{
    if (auto ramp = LastGammaRamp(deviceName)) {
        return Flat(*ramp);
    }
    return std::nullopt;
}

} // namespace Platform
