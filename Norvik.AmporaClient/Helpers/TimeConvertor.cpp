/*
 * Turns a time span into a time-of-day text in two steps: the short-time formatter's clock picks a
 * twelve- or twenty-four-hour pattern, then the span is cut into clock fields and written with
 * that pattern. The pattern is kept in a mutable member, so the const conversions refresh it on
 * each call and a changed clock setting shows up in the next text.
 */
#include "Norvik.AmporaClient/Helpers/TimeConvertor.h"

#include "Platform/winrt/DateTimeFormat.h"
#include "Platform/winrt/DateTimeFormatter.h"

#include <chrono>

namespace Norvik::AmporaClient::Helpers {
namespace {

const std::vector<std::string> kLanguages{"US"};

} // namespace

const Platform::CultureInfo& TimeConvertor::GetCurrentCulture()
{
    return Platform::WinRT::DateTimeFormatter("shorttime", kLanguages).Culture();
}

void TimeConvertor::TakeSystemTimeFormat() const
{
    const Platform::WinRT::DateTimeFormatter first("shorttime", kLanguages);
    // The clock is read from a second formatter, built for the one language the first resolved to.
    const Platform::WinRT::DateTimeFormatter second("shorttime", {first.ResolvedLanguage()});
    systemTimeFormat_ = second.Clock() == Platform::WinRT::ClockIdentifiers::TwelveHour ? "h:mm tt" : "H:mm";
}

std::optional<std::string> TimeConvertor::ConvertSpan(std::optional<Platform::TimeSpan> value) const
{
    // Runs before the check on the value, so an absent or negative span still refreshes the
    // pattern.
    TakeSystemTimeFormat();
    if (!value || value->count() < 0)
        return std::nullopt;
    using namespace std::chrono;
    // Whole days drop out: 41 h 30 min leaves 17 h 30 min, which gives "17:30" or "5:30 PM".
    const auto withinDay = *value % Platform::TimeSpan(hours(24));
    const auto h = duration_cast<hours>(withinDay);
    const auto m = duration_cast<minutes>(withinDay - h);
    const auto s = duration_cast<seconds>(withinDay - h - m);
    const auto ticks = withinDay - h - m - s;
    const Platform::LocalDateTime at{1,
                                     1,
                                     1,
                                     static_cast<int>(h.count()),
                                     static_cast<int>(m.count()),
                                     static_cast<int>(s.count()),
                                     static_cast<int>(ticks.count())};
    try {
        return Platform::FormatDateTime(at, *systemTimeFormat_, GetCurrentCulture());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

Platform::Xaml::BoundValue TimeConvertor::Convert(const Platform::Xaml::BoundValue&, std::string_view,
                                                  const Platform::Xaml::BoundValue&, std::string_view) const
{
    TakeSystemTimeFormat();
    return {};
}

} // namespace Norvik::AmporaClient::Helpers
