/*
 * Finds a weekday by name in the schedule and parses its start and stop texts into spans. Both
 * public functions go through FindDay, which keeps three outcomes apart: an unknown name clears
 * found, a named day without times throws, and otherwise a pointer into the caller's schedule
 * comes back. That pointer is null whenever found is false, so found has to be tested before it is
 * used.
 */
#include "Norvik.AmporaClient/Helpers/TimeSpanConvertor.h"

#include "Platform/winrt/HResultError.h"

#include <string>

namespace Norvik::AmporaClient::Helpers {
namespace {

namespace PC = Norvik::AmporaClientLibrary::Helpers::PowerControl;
namespace Rec = Norvik::AmporaClientLibrary::Helpers::Records;

constexpr HRESULT kMemberNotFound = MakeHResult(0x80131512u);

Platform::TimeSpan Parse(std::string_view text)
{
    // Accepts hours alone or hours and minutes: "9" is nine hours, "7:30" is seven and a half.
    return Platform::ParseTimeSpanExact(text, {"%h", "h\\:m"});
}

// The day's times when the schedule has a day of that name; none otherwise.
// A named day that is absent or holds no Timespan cannot be read.
const PC::Timespan* FindDay(const TimeSpanConvertor::Schedule& schedule, std::string_view dayName, bool& found)
{
    found = false;
    const PC::Timespan* times = nullptr;
    for (std::size_t day = 0; day < Rec::DayNames.size(); ++day) {
        if (Rec::DayNames[day] != dayName) continue;
        found = true;
        // A schedule without Output or Data becomes a null here, so it ends in the same error as
        // an empty day.
        const auto* data = schedule.Output && schedule.Output->Data ? &*schedule.Output->Data : nullptr;
        const auto* member = data ? &Rec::DayOf(*data, day) : nullptr;
        if (!member || !*member || !(*member)->Timespan) {
            throw Platform::HResultError(kMemberNotFound, "Member 'Timespan' not found on day " + std::string(dayName));
        }
        times = &*(*member)->Timespan;
        break;
    }
    return times;
}

} // namespace

Platform::TimeSpan TimeSpanConvertor::TimeSpanLoad(const Schedule& schedule, std::string_view dayName,
                                                   std::string_view which)
{
    bool found = false;
    const auto* times = FindDay(schedule, dayName, found);
    if (!found) return Platform::TimeSpan::zero();
    // Tested before the requested side is looked at: with only Start present, asking for "Start"
    // still gives ten hours, and so does an unknown side.
    if (!times->Start || !times->Stop) return Parse("10:00");
    if (which == "Start") return Parse(*times->Start);
    if (which == "Stop") return Parse(*times->Stop);
    return Platform::TimeSpan::zero();
}

std::array<Platform::TimeSpan, 2> TimeSpanConvertor::TimeSpanLoadEx(const Schedule& schedule,
                                                                    std::string_view dayName, bool& isSet)
{
    isSet = false;
    bool found = false;
    const auto* times = FindDay(schedule, dayName, found);
    if (!found) return {Platform::TimeSpan::zero(), Platform::TimeSpan::zero()};
    if (!times->Start || !times->Stop) {
        const auto tenHours = Parse("10:00");
        return {tenHours, tenHours};
    }
    // Both texts are parsed before isSet turns true, so a parse that throws leaves it false.
    std::array<Platform::TimeSpan, 2> result{Parse(*times->Start), Parse(*times->Stop)};
    isSet = true;
    return result;
}

} // namespace Norvik::AmporaClient::Helpers
