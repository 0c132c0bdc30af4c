// A calendar date and time of day with no time zone attached, the value that
// culture-aware formatting and parsing work on (years 1 to 9999, Gregorian).
#pragma once

#include "Platform/core/Clock.h"

#include <compare>

namespace Platform {

struct LocalDateTime {
    int Year = 1;
    int Month = 1;
    int Day = 1;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Ticks = 0; // 100-nanosecond units within the second, 0 to 9'999'999

    auto operator<=>(const LocalDateTime&) const = default;

    // Every field in range and the day exists in its month.
    bool IsValid() const;

    // The calendar fields of `time`, read as they stand: pass a local time
    // (Clock::LocalNow) to get the local date.
    static LocalDateTime FromTimePoint(SystemTime time);
    SystemTime ToTimePoint() const;

    // Local time now, from the process clock.
    static LocalDateTime Now();

    // 0 for a month outside 1 to 12.
    static int DaysInMonth(int year, int month);
};

} // namespace Platform
