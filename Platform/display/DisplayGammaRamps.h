// The display SDK's GDI gamma road: a device context per source of the
// machine and its device gamma ramp as one array of 768 entries (red, green,
// blue), the same ramps GammaRamps.h keeps per device.
#pragma once

#include "Platform/core/WinTypes.h"

#include <array>
#include <optional>
#include <string_view>

namespace Platform {

using DisplayGammaRamp = std::array<WORD, 768>; // red, green, blue

// Null when the machine has no such source (compared without regard to case).
HDC CreateDisplayDC(std::string_view deviceName);
BOOL DeleteDisplayDC(HDC dc);
// FALSE for an unknown context.
BOOL SetDisplayGammaRamp(HDC dc, const DisplayGammaRamp& ramp);
BOOL GetDisplayGammaRamp(HDC dc, DisplayGammaRamp& ramp);
// The source's last ramp (identity when none was set); nullopt for an unknown source.
std::optional<DisplayGammaRamp> LastDisplayGammaRamp(std::string_view deviceName);

} // namespace Platform
