/*
 * Pins down how start and stop times are read from a schedule, one at a time with TimeSpanLoad or
 * as a pair with TimeSpanLoadEx. The tests share Fixture, whose days are complete, half set,
 * empty, misspelt or absent. Unknown names give zero, a half-set day gives 10:00 twice, and a day
 * that cannot be read throws HResultError.
 */
#include "Norvik.AmporaClient/Helpers/TimeSpanConvertor.h"
#include "Platform/winrt/HResultError.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace Norvik::AmporaClient::Helpers {
namespace {

namespace PC = Norvik::AmporaClientLibrary::Helpers::PowerControl;
using std::chrono::hours;
using std::chrono::minutes;
using Platform::TimeSpan;

// A nullopt here is a missing time inside a Timespan that exists. That differs from a Day without
// any Timespan, which throws when loaded.
PC::Day DayWith(std::optional<std::string> start, std::optional<std::string> stop)
{
    PC::Day day;
    day.Timespan = PC::Timespan{std::move(start), std::move(stop)};
    return day;
}

// Monday 17:00-20:30, Tuesday without a stop, Wednesday without Timespan,
// Thursday with a dotted time, the other days absent.
TimeSpanConvertor::Schedule Fixture()
{
    TimeSpanConvertor::Schedule schedule;
    auto& data = schedule.Output.emplace().Data.emplace();
    data.Monday = DayWith("17:00", "20:30");
    data.Tuesday = DayWith("08:00", std::nullopt);
    data.Wednesday = PC::Day{};
    data.Thursday = DayWith("17.30", "20:00");
    return schedule;
}

TEST(TimeSpanConvertor, LoadPicksStartOrStopOfTheNamedDay)
{
    // Names match by exact case, so "start" and "monday" give zero. Tuesday does have a start of
    // 08:00, yet it loads as 10:00 because its stop is missing.
    const auto schedule = Fixture();
    struct Case {
        const char* day;
        const char* which;
        TimeSpan expected;
    } cases[] = {
        {"Monday", "Start", hours(17)},
        {"Monday", "Stop", hours(20) + minutes(30)},
        {"Monday", "start", TimeSpan::zero()},
        {"monday", "Start", TimeSpan::zero()},
        {"Someday", "Start", TimeSpan::zero()},
        {"Tuesday", "Start", hours(10)},
        {"Tuesday", "Stop", hours(10)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TimeSpanConvertor::TimeSpanLoad(schedule, c.day, c.which), c.expected) << c.day << ' ' << c.which;
    }
}

TEST(TimeSpanConvertor, LoadExGivesBothTimesAndWhetherTheyWereSet)
{
    const auto schedule = Fixture();
    bool isSet = false;
    auto spans = TimeSpanConvertor::TimeSpanLoadEx(schedule, "Monday", isSet);
    EXPECT_TRUE(isSet);
    EXPECT_EQ(spans[0], hours(17));
    EXPECT_EQ(spans[1], hours(20) + minutes(30));

    // The flag is preset to the opposite of what is expected, so a call that left it untouched
    // would fail the check.
    isSet = true;
    spans = TimeSpanConvertor::TimeSpanLoadEx(schedule, "Tuesday", isSet);
    EXPECT_FALSE(isSet);
    EXPECT_EQ(spans[0], hours(10));
    EXPECT_EQ(spans[1], hours(10));

    isSet = true;
    spans = TimeSpanConvertor::TimeSpanLoadEx(schedule, "Someday", isSet);
    EXPECT_FALSE(isSet);
    EXPECT_EQ(spans[0], TimeSpan::zero());
    EXPECT_EQ(spans[1], TimeSpan::zero());
}

TEST(TimeSpanConvertor, UnreadableDaysFailAndWriteNothing)
{
    const auto schedule = Fixture();
    for (const char* day : {"Wednesday", "Thursday", "Friday"}) {
        EXPECT_THROW(TimeSpanConvertor::TimeSpanLoad(schedule, day, "Start"), Platform::HResultError) << day;
        bool isSet = true;
        EXPECT_THROW(TimeSpanConvertor::TimeSpanLoadEx(schedule, day, isSet), Platform::HResultError) << day;
    }
    // Load parses only the time it is asked for.
    EXPECT_NO_THROW(TimeSpanConvertor::TimeSpanLoad(schedule, "Thursday", "Stop"));
}

} // namespace
} // namespace Norvik::AmporaClient::Helpers
