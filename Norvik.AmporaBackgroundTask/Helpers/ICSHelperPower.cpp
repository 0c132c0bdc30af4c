// The battery level of the power-state check.
#include "Norvik.AmporaBackgroundTask/Helpers/ICSHelper.h"

#include "Norvik.AmporaBackgroundTask/Helpers/BatteryPercent.h"
#include "Platform/power/AggregateBattery.h"

namespace Norvik::AmporaBackgroundTask::Helpers {

// Both capacities come from one report, so the percentage never mixes two readings. Either may be
// absent, which BatteryPercent turns into -1.
double ICSHelper::GetBatteryPercentage()
{
    const auto report = Platform::Power::GetAggregateBatteryReport();
    return BatteryPercent(report.RemainingCapacityInMilliwattHours, report.FullChargeCapacityInMilliwattHours);
}

} // namespace Norvik::AmporaBackgroundTask::Helpers
