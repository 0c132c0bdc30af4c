// The report of all the machine's batteries together
// (Windows.Devices.Power.Battery.AggregateBattery): capacities in mWh, the
// charge rate in mW and the status. Each number may be absent, as the system
// reports it; a full-charge capacity of 0 can be reported. The simulated
// machine's "power" section (machine.json) gives the start values; tests set
// others.
#pragma once

#include "Platform/core/EventSource.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace Platform::Power {

enum class BatteryStatus : std::int32_t {
    NotPresent = 0,
    Discharging = 1,
    Idle = 2,
    Charging = 3,
};

struct BatteryReport {
    std::optional<std::int32_t> ChargeRateInMilliwatts;
    std::optional<std::int32_t> DesignCapacityInMilliwattHours;
    std::optional<std::int32_t> FullChargeCapacityInMilliwattHours;
    std::optional<std::int32_t> RemainingCapacityInMilliwattHours;
    BatteryStatus Status = BatteryStatus::NotPresent;

    friend bool operator==(const BatteryReport&, const BatteryReport&) = default;
};

BatteryReport GetAggregateBatteryReport();

// Raised on a worker thread when the report changes; no arguments.
[[nodiscard]] EventToken AddAggregateBatteryReportUpdated(std::function<void()> handler);

// Stores the report and raises ReportUpdated on a worker thread; returns once
// every handler has run there.
void SetAggregateBatteryReportForTest(const BatteryReport& report);
// Raises ReportUpdated as above.
void RaiseAggregateBatteryReportUpdated();

} // namespace Platform::Power
