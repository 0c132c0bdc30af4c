// Switching a firmware week off without a switch-off command: the week just
// read has every time of every day set to absent, in place, and is written
// back by the caller. The day and timespan records stay, so the week is
// written with seven empty timespans.
//
// An absent week changes nothing. A day without its record, or a day record
// without its timespan, throws WeekScheduleError: the days before it are
// cleared, the days after it untouched.
#pragma once

#include "Norvik.AmporaClientLibrary/Helpers/PowerControl/PeakShiftRecords.h"
#include "Norvik.AmporaClientLibrary/Helpers/PowerControlICS/IntelligentScheduleRecords.h"

#include <optional>
#include <stdexcept>

namespace Norvik::AmporaClientLibrary::Helpers {

class WeekScheduleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Start1, Stop1, Start2, Stop2 of every day.
void SetCurrentObjectValuesToNull(std::optional<PowerControlICS::Data>& currentData);
// Start and Stop of every day.
void SetCurrentObjectValuesToNullForPeakShift(std::optional<PowerControl::Data>& currentDataForPeakShift);

} // namespace Norvik::AmporaClientLibrary::Helpers
