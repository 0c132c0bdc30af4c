// The operating system's power status as the packaged side reads it
// (Windows.System.Power.PowerManager): whether a power supply is connected.
// A settable value of the simulated machine; an adequate supply at start.
#pragma once

#include <cstdint>

namespace Platform::Power {

enum class PowerSupplyStatus : std::int32_t {
    NotPresent = 0,
    Inadequate = 1,
    Adequate = 2,
};

PowerSupplyStatus GetPowerSupplyStatus();

void SetPowerSupplyStatusForTest(PowerSupplyStatus status);
// Back to the start values of every power stand-in (supply and battery devices).
void ResetPowerForTest();

} // namespace Platform::Power
