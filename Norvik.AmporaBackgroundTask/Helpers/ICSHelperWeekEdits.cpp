// Changes of the week held in currentData, before it is written back.
#include "Norvik.AmporaBackgroundTask/Helpers/ICSHelper.h"

#include "Norvik.AmporaBackgroundTask/Helpers/ICSConstants.h"
#include "Norvik.AmporaBackgroundTask/Helpers/TodaysWindow.h"
#include "Norvik.AmporaClientLibrary/Helpers/WeekScheduleClearing.h"

namespace Norvik::AmporaBackgroundTask::Helpers {

// Clears currentData in place; the firmware sees it once the caller copies the week into a request
// and writes it.
void ICSHelper::SetCurrentObjectWhenIntelligentSchedulerDisabled()
{
    Norvik::AmporaClientLibrary::Helpers::SetCurrentObjectValuesToNull(currentData);
}

// Changes one start time of today and leaves its stop. The first window wins if both flags are
// set; with neither set the week stays as it is.
void ICSHelper::SetCurrentObjectForDelay(const std::string& time)
{
    if (!currentData) {
        return;
    }
    if (ICSConstants::enableFirstTiming) {
        TodaysTimespan(*currentData).Start1 = time;
    } else if (ICSConstants::enableSecondTiming) {
        TodaysTimespan(*currentData).Start2 = time;
    }
}

} // namespace Norvik::AmporaBackgroundTask::Helpers
