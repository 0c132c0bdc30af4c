// The event-log channel an event is declared for; most events name none.
#pragma once

#include <cstdint>

namespace Platform::Tracing {

enum class EventChannel : std::uint8_t {
    None = 0,
    Admin = 16,
    Operational = 17,
};

} // namespace Platform::Tracing
