// Time-outs of pipe operations, measured on Platform::GetClock(). Waits are cut
// into short real poll() slices and the clock is read between them, so a test's
// ManualClock ends a wait as soon as it is advanced past the deadline.
#pragma once

#include "Platform/core/Clock.h"

#include <cstdint>

namespace Platform {

class PipeDeadline {
public:
    // Milliseconds::max() never expires; a negative time-out is zero.
    explicit PipeDeadline(Milliseconds timeout);

    bool Expired() const;
    // Time left on the clock (Milliseconds::max() when it never expires).
    Milliseconds Remaining() const;
    // Real milliseconds for the next poll(): up to `realMaxMs` on the real clock,
    // a short slice on any other clock, 0 once expired.
    int Slice(int realMaxMs = 1000) const;

private:
    bool forever_;
    std::uint64_t end_;
};

enum class PipeWaitResult { Ready, Stopped, TimedOut, Failed };

// Waits until `fd` reports `events` (or an error or hang-up), until `stopFd`
// becomes readable, or until the deadline passes. A stop wins over readiness.
[[nodiscard]] PipeWaitResult WaitForPipe(int fd, short events, const PipeDeadline& deadline, int stopFd = -1);

} // namespace Platform
