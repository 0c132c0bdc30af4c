#include "Platform/htmlhost/HostClock.h"

#include "Platform/core/Clock.h"

#include <algorithm>

namespace Platform {

namespace {

// How often a timer looks at a clock that moves only when a test says so.
constexpr HostClock::duration ManualClockPoll{5};

} // namespace

HostClock::time_point HostClock::now()
{
    return time_point(duration(static_cast<rep>(GetClock().TickCount64())));
}

HostClock::duration HostClockWaits::to_wait_duration(const HostClock::duration& d)
{
    if (dynamic_cast<const SystemClock*>(&GetClock()) != nullptr) {
        return d;
    }
    return std::min(d, ManualClockPoll);
}

HostClock::duration HostClockWaits::to_wait_duration(const HostClock::time_point& t)
{
    return to_wait_duration(t - HostClock::now());
}

} // namespace Platform
