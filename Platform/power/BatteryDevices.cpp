/*
 * Answers the battery device count from the shared power record, where the test setters put the
 * count and the failure switch.
 */
#include "Platform/power/BatteryDevices.h"

#include "Platform/power/PowerState.h"

namespace Platform::Power {

using Detail::PowerState;
using Detail::WithPowerState;

Task<std::uint32_t> FindBatteryDeviceCountAsync()
{
    struct Found {
        bool fails;
        std::uint32_t count;
    };
    // Both values are copied under one lock, so they belong together; the throw comes after the
    // lock is released.
    const Found found =
        WithPowerState([](PowerState& state) { return Found{state.enumerationFails, state.batteryDevices}; });
    if (found.fails) {
        throw DeviceEnumerationError("the battery device enumeration failed");
    }
    co_return found.count;
}

void SetBatteryDeviceCountForTest(std::uint32_t count)
{
    WithPowerState([count](PowerState& state) { state.batteryDevices = count; });
}

void SetBatteryDeviceEnumerationFailsForTest(bool fails)
{
    WithPowerState([fails](PowerState& state) { state.enumerationFails = fails; });
}

} // namespace Platform::Power
