// GDI device contexts of display devices and their gamma ramps. Each source of
// the simulated machine ("\\.\DISPLAY1", ...) holds three 256-entry ramps,
// identity until a ramp is set. The ramps live in <root>/display/gamma.json,
// so every process of one state root sees the ramp another one set.
#pragma once

#include "Platform/core/WinTypes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

// Red, green and blue, 256 entries each (1536 bytes), as SetDeviceGammaRamp takes them.
using GammaRamp = std::array<std::array<WORD, 256>, 3>;

// Entry i of every channel is i x 257.
GammaRamp IdentityGammaRamp();

// A device context of the source `deviceName` (compared without regard to
// case); null when the machine has no such source, or it is absent by a knob.
// "DISPLAY" alone is the primary source.
[[nodiscard]] HDC CreateDC(std::string_view driver, std::string_view deviceName);
BOOL DeleteDC(HDC dc);
// The source a device context was made for; empty for an unknown context.
std::string DeviceNameOfDC(HDC dc);

// FALSE for an unknown context or a refused device (knob); otherwise the ramp
// is kept as the device's last ramp.
[[nodiscard]] BOOL SetDeviceGammaRamp(HDC dc, const GammaRamp& ramp);
[[nodiscard]] BOOL GetDeviceGammaRamp(HDC dc, GammaRamp& ramp);

// The device's last ramp (identity when none was set); nullopt for a source
// the machine does not have.
std::optional<GammaRamp> LastGammaRamp(std::string_view deviceName);
// How many ramps were set on the device in this state root.
std::uint32_t GammaRampSetCount(std::string_view deviceName);

// Knobs: CreateDC finds no such device; SetDeviceGammaRamp refuses it.
void SetGammaDeviceAbsentForTest(std::string_view deviceName, bool absent);
void SetGammaRefusedForTest(std::string_view deviceName, bool refused);
// Forgets contexts and knobs (the ramps of the state root stay in its file).
void ResetGammaForTest();

} // namespace Platform
