// Today's intelligent-charging window, picked from the firmware week: the
// first window when it is the only one or lies ahead (its start or stop at
// least a whole minute away), else the second when that lies ahead, else
// the choice of the last selection in this process stands. The choice is
// left in the window flags of ICSConstants (enableFirstTiming is cleared
// first; enableSecondTiming keeps its value unless a rule sets it).
//
// Times are read "HH:mm" as today's; a window that runs past midnight gets no
// special treatment. A time of another form, a stop missing beside its
// start, or today's day without its record or timespan throws
// WindowSelectionError.
#pragma once

#include "Norvik.AmporaBackgroundTask/Helpers/LocalTime.h"
#include "Norvik.AmporaBackgroundTask/Helpers/PowerControlRecords.h"

#include <optional>
#include <stdexcept>

namespace Norvik::AmporaBackgroundTask::Helpers {

class WindowSelectionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TodaysWindowChoice {
    enum class Outcome { NoWeek, NoWindow, Selected };
    Outcome outcome = Outcome::NoWeek;
    // The selected pair; the earliest date-time where a window is not set.
    LocalTime start{};
    LocalTime stop{};
};

TodaysWindowChoice SelectTodaysWindow(const std::optional<PowerControlICS::Data>& week);

// Today's day record of the week, Sunday first; throws WindowSelectionError
// when it or its timespan is missing.
PowerControlICS::Timespan& TodaysTimespan(PowerControlICS::Data& week);
const PowerControlICS::Timespan& TodaysTimespan(const PowerControlICS::Data& week);

} // namespace Norvik::AmporaBackgroundTask::Helpers
