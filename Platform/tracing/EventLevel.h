// Severity of a trace event; a lower number is more severe.
#pragma once

#include <cstdint>

namespace Platform::Tracing {

enum class EventLevel : std::uint8_t {
    LogAlways = 0,
    Critical = 1,
    Error = 2,
    Warning = 3,
    Informational = 4,
    Verbose = 5,
};

// Whether a session enabled at `sessionLevel` takes an event of `eventLevel`.
// LogAlways on either side lets everything through, as trace sessions do.
constexpr bool LevelPasses(EventLevel sessionLevel, EventLevel eventLevel)
{
    return sessionLevel == EventLevel::LogAlways || eventLevel == EventLevel::LogAlways ||
           static_cast<std::uint8_t>(eventLevel) <= static_cast<std::uint8_t>(sessionLevel);
}

} // namespace Platform::Tracing
