// The one locked record behind the power stand-ins.
#pragma once

#include "Platform/power/AggregateBattery.h"
#include "Platform/power/PowerManager.h"
#include "Platform/power/PowerScheme.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace Platform::Power::Detail {

struct PowerState {
    bool machineRead = false; // supply and report taken from the simulated machine
    PowerSupplyStatus supply = PowerSupplyStatus::Adequate;
    BatteryReport report;
    std::uint32_t batteryDevices = 1;
    bool enumerationFails = false;
    std::uint8_t acLineStatus = 1;
    std::vector<PowerValueWrite> valueWrites;
};

// The process's record and its lock (PowerManager.cpp).
std::mutex& PowerStateMutex();
PowerState& PowerStateRecord();

// Fills the supply and report from the simulated machine (PowerManager.cpp).
void ReadMachinePower(PowerState& state);

// Calls `change` with the record under its lock and returns what it returns.
// The machine's values come first, so a test's setting overrides them.
template <class Change>
auto WithPowerState(Change change)
{
    std::lock_guard lock(PowerStateMutex());
    PowerState& state = PowerStateRecord();
    if (!state.machineRead) {
        ReadMachinePower(state);
    }
    return change(state);
}

} // namespace Platform::Power::Detail
