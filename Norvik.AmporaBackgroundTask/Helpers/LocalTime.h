// Local calendar times of the intelligent-charging code, in milliseconds, so
// that the earliest date (year 1, what an unparsed window time stands for)
// fits beside today's times. Whole minutes between two times truncate toward
// zero: 59 seconds, and -59 seconds, are 0 minutes.
#pragma once

#include "Platform/winrt/LocalDateTime.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Norvik::AmporaBackgroundTask::Helpers {

using LocalTime = std::chrono::time_point<std::chrono::system_clock, std::chrono::milliseconds>;

// The local time now, from the process clock.
LocalTime LocalNow();
// Year 1, January 1, 00:00.
LocalTime MinLocalTime();
// Today at the time of `text`, read with the exact form "HH:mm" (two-digit
// hours 00-23, two-digit minutes); nullopt when it does not match.
std::optional<LocalTime> ParseTodayAt(std::string_view text);
// Whole minutes from `from` to `to`.
std::int64_t WholeMinutes(LocalTime from, LocalTime to);
// Minutes from `from` to `to` as an exact real number.
double ExactMinutes(LocalTime from, LocalTime to);
// "HH:mm" with ":" always a colon, whatever the culture.
std::string FormatHourMinute(LocalTime time);
// 0 for Sunday to 6 for Saturday.
int DayOfWeek(LocalTime time);
// The same moment as a calendar record, for notification times.
Platform::LocalDateTime ToLocalDateTime(LocalTime time);

} // namespace Norvik::AmporaBackgroundTask::Helpers
