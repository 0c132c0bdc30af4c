// Time spans in 100 ns ticks, and their exact parse for the short forms the
// schedule data uses.
#pragma once

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <ratio>
#include <string_view>

namespace Platform {

using TimeSpan = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

// Exact parse, invariant culture: the first format that fits the whole text
// wins. Knows "%h" (hours, one or two digits) and "h\:m" (hours, colon,
// minutes, one or two digits each); hours 0-23, minutes 0-59. Throws
// HResultError(COR_E_FORMAT) when no format fits.
TimeSpan ParseTimeSpanExact(std::string_view text, std::initializer_list<std::string_view> formats);

} // namespace Platform
