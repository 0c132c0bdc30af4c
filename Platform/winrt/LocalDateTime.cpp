/*
 * Converts between clock time points and separate calendar fields without applying a time zone.
 * FromTimePoint splits a time into day and time of day, and ToTimePoint adds the parts up again.
 */
#include "Platform/winrt/LocalDateTime.h"

#include <chrono>

namespace Platform {

namespace chr = std::chrono;

int LocalDateTime::DaysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) {
        return 0;
    }
    if (month == 2 && chr::year(year).is_leap()) {
        return 29;
    }
    return days[month - 1];
}

bool LocalDateTime::IsValid() const
{
    // The month is tested before DaysInMonth is called. Second 60 is refused, so leap seconds are
    // not representable.
    return Year >= 1 && Year <= 9999 && Month >= 1 && Month <= 12 && Day >= 1 &&
           Day <= DaysInMonth(Year, Month) && Hour >= 0 && Hour <= 23 && Minute >= 0 && Minute <= 59 &&
           Second >= 0 && Second <= 59 && Ticks >= 0 && Ticks <= 9'999'999;
}

LocalDateTime LocalDateTime::FromTimePoint(SystemTime time)
{
    using Ticks100ns = chr::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    // Floor, not truncation, keeps times before 1970 right: 1.5 seconds before the epoch falls on
    // 1969-12-31 with 86398.5 seconds since midnight, giving 23:59:58 and 5'000'000 ticks.
    const auto day = chr::floor<chr::days>(time);
    const chr::year_month_day ymd{day};
    const auto sinceMidnight = chr::duration_cast<Ticks100ns>(time - day);
    const auto seconds = chr::floor<chr::seconds>(sinceMidnight);

    LocalDateTime result;
    result.Year = static_cast<int>(ymd.year());
    result.Month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    result.Day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    result.Hour = static_cast<int>(seconds.count() / 3600);
    result.Minute = static_cast<int>(seconds.count() / 60 % 60);
    result.Second = static_cast<int>(seconds.count() % 60);
    result.Ticks = static_cast<int>((sinceMidnight - seconds).count());
    return result;
}

// Does not check the fields: call IsValid first where they may be out of range. Day 30 of February
// would roll over into March.
SystemTime LocalDateTime::ToTimePoint() const
{
    const chr::sys_days day{chr::year(Year) / chr::month(static_cast<unsigned>(Month)) /
                            chr::day(static_cast<unsigned>(Day))};
    const auto ticks = chr::duration<std::int64_t, std::ratio<1, 10'000'000>>(Ticks);
    return chr::time_point_cast<SystemTime::duration>(day) + chr::hours(Hour) + chr::minutes(Minute) +
           chr::seconds(Second) + chr::duration_cast<SystemTime::duration>(ticks);
}

LocalDateTime LocalDateTime::Now()
{
    return FromTimePoint(GetClock().LocalNow());
}

} // namespace Platform
