// Visits the seven weekday members of a week schedule record, Sunday first.
#pragma once

#include "Norvik.AmporaClientLibrary/Helpers/PowerControl/PeakShiftRecords.h"

namespace Norvik::AmporaClientLibrary::ViewModel {

// f(name, std::optional<DayRecord>&) for each weekday in declaration order.
template <class DataT, class F>
void ForEachScheduleDay(DataT& data, F&& f)
{
    f("Sunday", data.Sunday);
    f("Monday", data.Monday);
    f("Tuesday", data.Tuesday);
    f("Wednesday", data.Wednesday);
    f("Thursday", data.Thursday);
    f("Friday", data.Friday);
    f("Saturday", data.Saturday);
}

} // namespace Norvik::AmporaClientLibrary::ViewModel
