/*
 * Tests the functions that empty a week's schedule in place, making its times absent while the
 * days and their timespans stay. Weeks are filled, cleared, and then checked field by field or
 * through the XML they serialize to. Clearing runs day by day without undoing anything, so an
 * error midway leaves a partly cleared week.
 */
#include "Norvik.AmporaClientLibrary/Helpers/WeekScheduleClearing.h"
#include "Norvik.AmporaClientLibrary/Helpers/XmlHelper.h"

#include <gtest/gtest.h>

namespace Norvik::AmporaClientLibrary::Helpers {
namespace {

// Each day has to be emplaced before its Timespan can be set, because the days are optional and
// start out absent.
PowerControlICS::Data FullIntelligentWeek()
{
    PowerControlICS::Data week;
    Records::ForEachDay(week, [](std::string_view, auto& day) {
        day.emplace().Timespan = PowerControlICS::Timespan{"01:00", "02:00", "13:00", "14:00"};
    });
    return week;
}

TEST(WeekScheduleClearingTest, EveryTimeOfEveryDayBecomesAbsentAndTheDaysStay)
{
    std::optional<PowerControlICS::Data> week = FullIntelligentWeek();
    SetCurrentObjectValuesToNull(week);
    SetCurrentObjectValuesToNull(week); // a second time changes nothing
    PowerControlICS::SetIntelligentSchedulerTimesInput request;
    request.Input.emplace().Data = week;
    const std::string text = XmlHelper::SerializeToXmlString(request, TextEncoding::Utf8, true);
    EXPECT_EQ(text.find("01:00"), std::string::npos);
    std::size_t timespans = 0;
    // An empty element shows two things at once: the times are gone and the timespan itself was
    // kept. Seven matches mean one for each day.
    for (auto at = text.find("<Timespan />"); at != std::string::npos; at = text.find("<Timespan />", at + 1)) {
        ++timespans;
    }
    EXPECT_EQ(timespans, 7u);

    std::optional<PowerControl::Data> peak;
    peak.emplace().Friday.emplace().Timespan = PowerControl::Timespan{"17:00", "20:00"};
    // Fills the other six days with timespans that hold no times, so the week is complete and no
    // missing day interferes with clearing Friday.
    for (auto* day : {&peak->Sunday, &peak->Monday, &peak->Tuesday, &peak->Wednesday, &peak->Thursday,
                      &peak->Saturday}) {
        day->emplace().Timespan.emplace();
    }
    SetCurrentObjectValuesToNullForPeakShift(peak);
    EXPECT_FALSE(peak->Friday->Timespan->Start || peak->Friday->Timespan->Stop);
}

TEST(WeekScheduleClearingTest, AnAbsentWeekIsNoErrorAndAMissingDayStopsMidway)
{
    std::optional<PowerControlICS::Data> none;
    EXPECT_NO_THROW(SetCurrentObjectValuesToNull(none));
    std::optional<PowerControlICS::Data> week = FullIntelligentWeek();
    week->Wednesday.reset();
    EXPECT_THROW(SetCurrentObjectValuesToNull(week), WeekScheduleError);
    // Days are cleared from Sunday on: Tuesday is already empty when the missing Wednesday throws,
    // while Thursday keeps its "01:00".
    EXPECT_FALSE(week->Tuesday->Timespan->Start1);
    EXPECT_EQ(week->Thursday->Timespan->Start1, "01:00");
    week = FullIntelligentWeek();
    // A day that lacks its Timespan stops the clearing like a missing day does; Sunday, which
    // comes before Monday, is already cleared.
    week->Monday->Timespan.reset();
    EXPECT_THROW(SetCurrentObjectValuesToNull(week), WeekScheduleError);
    EXPECT_FALSE(week->Sunday->Timespan->Stop2);
}

} // namespace
} // namespace Norvik::AmporaClientLibrary::Helpers
