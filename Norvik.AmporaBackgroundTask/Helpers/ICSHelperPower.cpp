// The battery level of the power-state check.
#include "Norvik.AmporaBackgroundTask/Helpers/ICSHelper.h"

#include "Norvik.AmporaBackgroundTask/Helpers/BatteryPercent.h"

namespace Norvik::AmporaBackgroundTask::Helpers {

double ICSHelper::GetBatteryPercentage()
{
    // The aggregate battery report is not served yet: the level is unknown.
    return BatteryPercent(std::nullopt, std::nullopt);
}

} // namespace Norvik::AmporaBackgroundTask::Helpers
