/*
 * Empties the times of a week in place. The two public functions differ only in the fields their
 * lambda resets; the shared template walks the days and checks that day and timespan exist before
 * handing the timespan over.
 */
#include "Norvik.AmporaClientLibrary/Helpers/WeekScheduleClearing.h"

#include <string>

namespace Norvik::AmporaClientLibrary::Helpers {

namespace {

template <class Week, class ClearTimes>
void ClearWeek(std::optional<Week>& week, ClearTimes clear)
{
    if (!week) {
        return;
    }
    Records::ForEachDay(*week, [&clear](std::string_view name, auto& day) {
        if (!day) {
            throw WeekScheduleError("the week holds no record for " + std::string(name));
        }
        if (!day->Timespan) {
            throw WeekScheduleError(std::string(name) + " holds no Timespan");
        }
        clear(*day->Timespan);
    });
}

} // namespace

void SetCurrentObjectValuesToNull(std::optional<PowerControlICS::Data>& currentData)
{
    ClearWeek(currentData, [](PowerControlICS::Timespan& times) {
        // Reset, not set to an empty text: HoldsAnyTime counts an empty text as a time, and the
        // writer would emit an element for it.
        times.Start1.reset();
        times.Stop1.reset();
        times.Start2.reset();
        times.Stop2.reset();
    });
}

void SetCurrentObjectValuesToNullForPeakShift(std::optional<PowerControl::Data>& currentDataForPeakShift)
{
    ClearWeek(currentDataForPeakShift, [](PowerControl::Timespan& times) {
        times.Start.reset();
        times.Stop.reset();
    });
}

} // namespace Norvik::AmporaClientLibrary::Helpers
