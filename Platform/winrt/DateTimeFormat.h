// Culture-aware formatting and parsing of dates and times.
//
// Patterns: the standard one-letter patterns "d" (short date), "t" (short time),
// "T" (long time), "g" (d t), "G" (d T) and "s" (sortable), or a custom pattern
// of d, dd, M, MM, y, yy, yyyy, H, HH, h, hh, m, mm, s, ss, f..fffffff,
// F..FFFFFFF, t, tt, ":" (the culture's time separator), "/" (its date
// separator), quoted literals '...' or "...", \x and %x. Names of days and
// months (ddd, MMM and longer), time zones and eras are not supported: a
// pattern that uses them, or any malformed pattern, throws std::invalid_argument.
#pragma once

#include "Platform/winrt/Culture.h"
#include "Platform/winrt/LocalDateTime.h"

#include <optional>
#include <string>
#include <string_view>

namespace Platform {

std::string FormatDateTime(const LocalDateTime& value, std::string_view pattern,
                           const CultureInfo& culture = CurrentCulture());

// The whole text must match the pattern; the result must be a real date and
// time. A pattern without date fields gives today (process clock); a pattern
// with some of them takes the current year and the first month or day for
// the ones it lacks. Two-digit years 00-49 are 2000-2049, 50-99 are 1950-1999.
std::optional<LocalDateTime> ParseDateTimeExact(std::string_view text, std::string_view pattern,
                                                const CultureInfo& culture = CurrentCulture());

// Lenient parse: a numeric date in the culture's order of day, month and year
// (or year first when it has four digits), its parts split by the culture's
// date separator, "/", "-" or "."; and/or a time H:mm[:ss] split by the
// culture's time separator or ":", optionally followed by the AM or PM
// designator. White space around the text is ignored; a time alone gives today.
std::optional<LocalDateTime> ParseDateTime(std::string_view text, const CultureInfo& culture = CurrentCulture());

} // namespace Platform
