/*
 * Parses the day's start and stop texts into local times, weighs them against one reading of the
 * clock and returns the chosen pair. SelectTodaysWindow fetches the day through TodaysTimespan,
 * and both overloads of that share one template. The result also goes into the static flags of
 * ICSConstants, which outlive the call and feed the next selection.
 */
#include "Norvik.AmporaBackgroundTask/Helpers/TodaysWindow.h"

#include "Norvik.AmporaBackgroundTask/Helpers/ICSConstants.h"

#include <string>

namespace Norvik::AmporaBackgroundTask::Helpers {

namespace {

// An absent text and an empty one both count as not set.
bool IsSet(const std::optional<std::string>& time) { return time && !time->empty(); }

LocalTime Parse(const std::optional<std::string>& time)
{
    const std::string text = time.value_or(std::string());
    if (const auto parsed = ParseTodayAt(text)) {
        return *parsed;
    }
    throw WindowSelectionError("String '" + text + "' was not recognized as a valid DateTime.");
}

// Week is deduced as const or non-const Data, so a single body serves both overloads and the
// returned reference keeps the caller's constness. It points into the week and is valid only as
// long as that is.
template <class Week>
auto& TodayOf(Week& week)
{
    auto& day = Records::DayOf(week, static_cast<std::size_t>(DayOfWeek(LocalNow())));
    if (!day || !day->Timespan) {
        throw WindowSelectionError("today's day record holds no Timespan");
    }
    return *day->Timespan;
}

} // namespace

PowerControlICS::Timespan& TodaysTimespan(PowerControlICS::Data& week) { return TodayOf(week); }

const PowerControlICS::Timespan& TodaysTimespan(const PowerControlICS::Data& week) { return TodayOf(week); }

TodaysWindowChoice SelectTodaysWindow(const std::optional<PowerControlICS::Data>& week)
{
    // Cleared before the week is tested, so a missing week also leaves this flag false.
    ICSConstants::enableFirstTiming = false;
    TodaysWindowChoice choice;
    if (!week) {
        return choice;
    }
    const auto& times = TodaysTimespan(*week);
    // An unset window keeps the earliest date-time, which is never ahead of now, so the tests
    // below pass over it without a check of their own.
    LocalTime start1 = MinLocalTime(), stop1 = MinLocalTime(), start2 = MinLocalTime(), stop2 = MinLocalTime();
    if (IsSet(times.Start1)) {
        start1 = Parse(times.Start1);
        stop1 = Parse(times.Stop1);
    }
    if (IsSet(times.Start2)) {
        start2 = Parse(times.Start2);
        stop2 = Parse(times.Stop2);
    }
    if (!IsSet(times.Start1) && !IsSet(times.Start2)) {
        choice.outcome = TodaysWindowChoice::Outcome::NoWindow;
        return choice;
    }
    const LocalTime now = LocalNow();
    auto ahead = [&](LocalTime time) { return WholeMinutes(now, time) > 0; };
    // A lone first window is taken even when it has already passed. With two windows the clock
    // decides: at 10:00, 08:00-09:30 is over and 13:00-15:00 is ahead, so the second is chosen.
    if (IsSet(times.Start1) && !IsSet(times.Start2)) {
        ICSConstants::enableFirstTiming = true;
        ICSConstants::enableSecondTiming = false;
    } else if (ahead(start1) || ahead(stop1)) {
        ICSConstants::enableFirstTiming = true;
        ICSConstants::enableSecondTiming = false;
    } else if (ahead(start2) || ahead(stop2)) {
        ICSConstants::enableFirstTiming = false;
        ICSConstants::enableSecondTiming = true;
    }
    choice.outcome = TodaysWindowChoice::Outcome::Selected;
    // If no rule above matched, enableSecondTiming still has its earlier value, and that value
    // picks the pair here.
    if (ICSConstants::enableSecondTiming) {
        choice.start = start2;
        choice.stop = stop2;
    } else {
        choice.start = start1;
        choice.stop = stop1;
    }
    return choice;
}

} // namespace Norvik::AmporaBackgroundTask::Helpers
