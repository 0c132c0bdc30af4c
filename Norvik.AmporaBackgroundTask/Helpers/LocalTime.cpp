/*
 * Converts between clock times, "HH:mm" texts and minute counts on one millisecond time type.
 * "Now" comes from the process clock, and ParseTodayAt takes its date from it, so the result for
 * the same text changes with the day.
 */
#include "Norvik.AmporaBackgroundTask/Helpers/LocalTime.h"

#include "Platform/core/Clock.h"

#include <cstdio>
#include <string>

namespace Norvik::AmporaBackgroundTask::Helpers {

using namespace std::chrono;

LocalTime LocalNow() { return time_point_cast<milliseconds>(Platform::GetClock().LocalNow()); }

LocalTime MinLocalTime() { return time_point_cast<milliseconds>(sys_days{year{1} / January / 1}); }

std::optional<LocalTime> ParseTodayAt(std::string_view text)
{
    auto digit = [&](std::size_t i) { return text[i] >= '0' && text[i] <= '9'; };
    // The length is tested first, which keeps the index reads inside the text. "7:05" has four
    // characters and gives nullopt.
    if (text.size() != 5 || !digit(0) || !digit(1) || text[2] != ':' || !digit(3) || !digit(4)) {
        return std::nullopt;
    }
    const int hour = (text[0] - '0') * 10 + (text[1] - '0');
    const int minute = (text[3] - '0') * 10 + (text[4] - '0');
    if (hour > 23 || minute > 59) {
        return std::nullopt;
    }
    // Midnight of the current local day; "07:05" adds 7 hours and 5 minutes to it.
    const auto today = floor<days>(LocalNow());
    return LocalTime(today + hours(hour) + minutes(minute));
}

std::int64_t WholeMinutes(LocalTime from, LocalTime to) { return duration_cast<minutes>(to - from).count(); }

// Keeps the fraction that WholeMinutes cuts off: 90 seconds are 1.5 here and 1 there.
double ExactMinutes(LocalTime from, LocalTime to)
{
    return static_cast<double>((to - from).count()) / 60000.0;
}

std::string FormatHourMinute(LocalTime time)
{
    // Rounding down, not toward zero, keeps this part non-negative for times before 1970 too.
    const auto sinceMidnight = time - floor<days>(time);
    const auto hour = duration_cast<hours>(sinceMidnight).count();
    // The date is dropped and seconds are cut: 425 minutes and 59 seconds after midnight give 425
    // % 60 = 5, so "07:05".
    const auto minute = duration_cast<minutes>(sinceMidnight).count() % 60;
    char text[24];
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(hour), static_cast<int>(minute));
    return text;
}

int DayOfWeek(LocalTime time)
{
    return static_cast<int>(weekday(floor<days>(time)).c_encoding());
}

Platform::LocalDateTime ToLocalDateTime(LocalTime time)
{
    return Platform::LocalDateTime::FromTimePoint(std::chrono::time_point_cast<Platform::SystemTime::duration>(time));
}

} // namespace Norvik::AmporaBackgroundTask::Helpers
