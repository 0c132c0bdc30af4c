// Reads one weekday's start and stop times out of a peak-shift schedule.
#pragma once

#include "Norvik.AmporaClientLibrary/Helpers/PowerControl/PeakShiftRecords.h"
#include "Platform/winrt/TimeSpan.h"

#include <array>
#include <string_view>

namespace Norvik::AmporaClient::Helpers {

class TimeSpanConvertor {
public:
    using Schedule = Norvik::AmporaClientLibrary::Helpers::PowerControl::GetPeakShiftTimesOutput;

    // `which` is "Start" or "Stop" (case-sensitive); anything else, or a day
    // the schedule does not name, gives a zero span. A day missing either
    // time gives 10 hours. Throws HResultError on a time that fits neither
    // short form, or on a named day that holds no Timespan.
    static Platform::TimeSpan TimeSpanLoad(const Schedule& schedule, std::string_view dayName,
                                           std::string_view which);

    // Start and stop of the day; isSet tells whether the day held both.
    static std::array<Platform::TimeSpan, 2> TimeSpanLoadEx(const Schedule& schedule, std::string_view dayName,
                                                            bool& isSet);
};

} // namespace Norvik::AmporaClient::Helpers
