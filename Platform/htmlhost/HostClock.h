// The page host's timers run on the process's clock (Platform/core/Clock.h),
// so a test moves a time-out on with its manual clock instead of waiting.
// On the real clock a timer waits as long as it is set for; on any other the
// loop looks at the clock every few milliseconds while a timer is pending.
#pragma once

#include <boost/asio/basic_waitable_timer.hpp>

#include <chrono>
#include <cstdint>

namespace Platform {

struct HostClock {
    using rep = std::int64_t;
    using period = std::milli;
    using duration = std::chrono::milliseconds;
    using time_point = std::chrono::time_point<HostClock>;
    static constexpr bool is_steady = true;

    static time_point now();
};

struct HostClockWaits {
    static HostClock::duration to_wait_duration(const HostClock::duration& d);
    static HostClock::duration to_wait_duration(const HostClock::time_point& t);
};

using HostTimer = boost::asio::basic_waitable_timer<HostClock, HostClockWaits>;

} // namespace Platform
