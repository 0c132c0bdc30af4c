// The date-time formatter (DateTimeFormatter) for the templates the system
// uses: "shorttime". A formatter resolves its language list to the first
// entry that names a known culture ("en-US") or a known culture's language
// ("de" gives "de-DE"); when none does (a region such as "US" is no
// language), it takes the user's culture, the current one. Its clock is the
// resolved culture's: the twelve-hour clock when its short time writes hours
// with "h", else the twenty-four-hour one.
#pragma once

#include "Platform/winrt/Culture.h"
#include "Platform/winrt/LocalDateTime.h"

#include <string>
#include <string_view>
#include <vector>

namespace Platform::WinRT {

namespace ClockIdentifiers {
inline constexpr std::string_view TwelveHour = "12HourClock";
inline constexpr std::string_view TwentyFourHour = "24HourClock";
} // namespace ClockIdentifiers

class DateTimeFormatter {
public:
    // Throws HResultError(E_INVALIDARG) for a template it does not know.
    DateTimeFormatter(std::string_view formatTemplate, const std::vector<std::string>& languages);

    // The resolved culture's name ("en-US").
    const std::string& ResolvedLanguage() const { return culture_->Name(); }
    const CultureInfo& Culture() const { return *culture_; }
    std::string_view Clock() const;
    std::string Format(const LocalDateTime& value) const;

private:
    const CultureInfo* culture_;
};

} // namespace Platform::WinRT
