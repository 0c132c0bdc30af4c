// The three kinds of events.
#pragma once

#include <cstdint>

namespace Lumira {

enum class EventType : std::int32_t {
    System = 0,
    Plugin = 1,
    Data = 2,
};

} // namespace Lumira
