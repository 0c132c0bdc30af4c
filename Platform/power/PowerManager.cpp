/*
 * Holds the power record shared by the supply, battery and power scheme functions, and fills it
 * from the simulated machine. WithPowerState triggers the fill on first access, before the
 * caller's change runs, so a value set by a test stays until the machine is read again or the
 * record is reset.
 */
#include "Platform/power/PowerManager.h"
#include "Platform/core/ProcessReset.h"

#include "Platform/machine/CurrentMachine.h"
#include "Platform/power/PowerState.h"

namespace Platform::Power {

namespace {
const bool g_powerReset = (RegisterProcessReset([] { ResetPowerForTest(); }), true);
} // namespace

namespace Detail {

std::mutex& PowerStateMutex()
{
    static std::mutex mutex;
    return mutex;
}

PowerState& PowerStateRecord()
{
    static PowerState state;
    return state;
}

// The caller holds the record's lock. Nothing here may go through WithPowerState, as the mutex is
// not recursive.
void ReadMachinePower(PowerState& state)
{
    state.machineRead = true;
    const auto machine = CurrentMachine();
    const auto& power = machine->power;
    // Text that matches neither name counts as Adequate, while an unmatched battery status below
    // becomes NotPresent.
    state.supply = power.supply == "NotPresent"   ? PowerSupplyStatus::NotPresent
                   : power.supply == "Inadequate" ? PowerSupplyStatus::Inadequate
                                                  : PowerSupplyStatus::Adequate;
    const auto& battery = power.battery;
    state.report.Status = battery.status == "Discharging" ? BatteryStatus::Discharging
                          : battery.status == "Idle"      ? BatteryStatus::Idle
                          : battery.status == "Charging"  ? BatteryStatus::Charging
                                                          : BatteryStatus::NotPresent;
    state.report.DesignCapacityInMilliwattHours = battery.designCapacityMwh;
    state.report.FullChargeCapacityInMilliwattHours = battery.fullChargeCapacityMwh;
    state.report.RemainingCapacityInMilliwattHours = battery.remainingCapacityMwh;
    state.report.ChargeRateInMilliwatts = battery.chargeRateMw;
}

} // namespace Detail

using Detail::PowerState;
using Detail::WithPowerState;

PowerSupplyStatus GetPowerSupplyStatus()
{
    return WithPowerState([](PowerState& state) { return state.supply; });
}

void SetPowerSupplyStatusForTest(PowerSupplyStatus status)
{
    WithPowerState([status](PowerState& state) { state.supply = status; });
}

void ResetPowerForTest()
{
    // A fresh record has machineRead false, so the next access reads the machine again; recorded
    // value writes are dropped too.
    WithPowerState([](PowerState& state) { state = PowerState{}; });
}

} // namespace Platform::Power
