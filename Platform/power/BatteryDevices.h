// The battery devices the device enumeration finds for the platform's battery
// selector (Windows.Devices.Power.Battery). The simulated machine has one
// battery unless a test says otherwise; a test can make the enumeration fail.
#pragma once

#include "Platform/async/Task.h"

#include <cstdint>
#include <stdexcept>

namespace Platform::Power {

// What a failed enumeration raises.
class DeviceEnumerationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How many battery devices are present; a failed enumeration faults the task.
Task<std::uint32_t> FindBatteryDeviceCountAsync();

void SetBatteryDeviceCountForTest(std::uint32_t count);
void SetBatteryDeviceEnumerationFailsForTest(bool fails);

} // namespace Platform::Power
