// The one locked record behind the power stand-ins.
#pragma once

#include "Platform/power/PowerManager.h"

#include <cstdint>
#include <mutex>

namespace Platform::Power::Detail {

struct PowerState {
    PowerSupplyStatus supply = PowerSupplyStatus::Adequate;
    std::uint32_t batteryDevices = 1;
    bool enumerationFails = false;
};

// The process's record and its lock (PowerManager.cpp).
std::mutex& PowerStateMutex();
PowerState& PowerStateRecord();

// Calls `change` with the record under its lock and returns what it returns.
template <class Change>
auto WithPowerState(Change change)
{
    std::lock_guard lock(PowerStateMutex());
    return change(PowerStateRecord());
}

} // namespace Platform::Power::Detail
