#include "Norvik.AmporaClientLibrary/Helpers/WeekScheduleClearing.h"

#include <array>
#include <string>
#include <utility>

namespace Norvik::AmporaClientLibrary::Helpers {

namespace {

// The day members in declaration order, Sunday first.
template <class Week>
auto DaysOf(Week& week)
{
    return std::array{std::pair{"Sunday", &week.Sunday},       std::pair{"Monday", &week.Monday},
                      std::pair{"Tuesday", &week.Tuesday},     std::pair{"Wednesday", &week.Wednesday},
                      std::pair{"Thursday", &week.Thursday},   std::pair{"Friday", &week.Friday},
                      std::pair{"Saturday", &week.Saturday}};
}

template <class Week, class ClearTimes>
void ClearWeek(std::optional<Week>& week, ClearTimes clear)
{
    if (!week) {
        return;
    }
    for (auto [name, day] : DaysOf(*week)) {
        if (!day->has_value()) {
            throw WeekScheduleError(std::string("the week holds no record for ") + name);
        }
        auto& timespan = (*day)->Timespan;
        if (!timespan) {
            throw WeekScheduleError(std::string(name) + " holds no Timespan");
        }
        clear(*timespan);
    }
}

} // namespace

void SetCurrentObjectValuesToNull(std::optional<PowerControlICS::Data>& currentData)
{
    ClearWeek(currentData, [](PowerControlICS::Timespan& times) {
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
