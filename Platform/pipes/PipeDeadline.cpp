/*
 * Turns a time-out into a fixed end on Platform::GetClock() and waits for a socket against it.
 * WaitForPipe() has two paths: a finite wait on a clock other than SystemClock goes through that
 * clock's own WaitFor(), and the others loop over poll() slices. One deadline can serve many
 * waits, since its end is set once in the constructor.
 */
#include "Platform/pipes/PipeDeadline.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <optional>

namespace Platform {

namespace {
// Short enough that a test advancing the clock sees the wait end at once.
constexpr int kManualClockSliceMs = 2;
} // namespace

PipeDeadline::PipeDeadline(Milliseconds timeout) : forever_(timeout == Milliseconds::max()), end_(0)
{
    if (forever_) {
        return;
    }
    const std::uint64_t now = GetClock().TickCount64();
    const auto ms = static_cast<std::uint64_t>(std::max<Milliseconds::rep>(timeout.count(), 0));
    // Saturates, because a wrapped sum would be an end in the past. Normally a 3000 ms time-out at
    // tick 1000 ends at 4000.
    end_ = ms > std::numeric_limits<std::uint64_t>::max() - now ? std::numeric_limits<std::uint64_t>::max() : now + ms;
}

bool PipeDeadline::Expired() const { return !forever_ && GetClock().TickCount64() >= end_; }

Milliseconds PipeDeadline::Remaining() const
{
    if (forever_) {
        return Milliseconds::max();
    }
    const std::uint64_t now = GetClock().TickCount64();
    if (now >= end_) {
        return Milliseconds(0);
    }
    const std::uint64_t left = end_ - now;
    // One below the maximum, so that a finite deadline is not mistaken for Milliseconds::max(),
    // which WaitForPipe() takes as no deadline.
    const auto maxRep = static_cast<std::uint64_t>(std::numeric_limits<Milliseconds::rep>::max() - 1);
    return Milliseconds(static_cast<Milliseconds::rep>(std::min(left, maxRep)));
}

int PipeDeadline::Slice(int realMaxMs) const
{
    if (Expired()) {
        return 0;
    }
    if (dynamic_cast<SystemClock*>(&GetClock()) == nullptr) {
        return std::min(kManualClockSliceMs, std::max(realMaxMs, 0));
    }
    const Milliseconds left = Remaining();
    // With 1800 ms left and the default limit, the slice is 1000. At least 1, because the clock
    // may reach the end after the Expired() check above.
    return static_cast<int>(std::clamp<Milliseconds::rep>(left.count(), 1, std::max(realMaxMs, 1)));
}

PipeWaitResult WaitForPipe(int fd, short events, const PipeDeadline& deadline, int stopFd)
{
    pollfd fds[2] = {{fd, events, 0}, {stopFd, POLLIN, 0}};
    const nfds_t count = stopFd >= 0 ? 2 : 1;
    // One poll(); nullopt while nothing has happened.
    auto look = [&](int waitMs) -> std::optional<PipeWaitResult> {
        const int ready = poll(fds, count, waitMs);
        if (ready > 0) {
            if (count == 2 && (fds[1].revents & POLLIN)) {
                return PipeWaitResult::Stopped;
            }
            if (fds[0].revents & POLLNVAL) {
                return PipeWaitResult::Failed;
            }
            // Errors and hang-ups count as Ready too, so that the caller's next recv() or send()
            // finds out what happened.
            if (fds[0].revents != 0) {
                return PipeWaitResult::Ready;
            }
        } else if (ready < 0 && errno != EINTR) {
            return PipeWaitResult::Failed;
        }
        return std::nullopt;
    };
    Clock& clock = GetClock();
    if (deadline.Remaining() != Milliseconds::max() && dynamic_cast<SystemClock*>(&clock) == nullptr) {
        // A test clock looks at the socket while it waits, and one that
        // advances by itself jumps to the deadline instead of waiting for ever.
        std::mutex mutex;
        std::condition_variable never;
        std::unique_lock lock(mutex);
        std::optional<PipeWaitResult> outcome;
        clock.WaitFor(lock, never, deadline.Remaining(), [&] {
            outcome = look(0);
            return outcome.has_value();
        });
        return outcome.value_or(PipeWaitResult::TimedOut);
    }
    for (;;) {
        // Read before the look, so a passed deadline still gets one last poll() without waiting,
        // and data already there wins over the time-out.
        const bool expired = deadline.Expired();
        if (auto outcome = look(expired ? 0 : deadline.Slice())) {
            return *outcome;
        }
        if (expired) {
            return PipeWaitResult::TimedOut;
        }
    }
}

} // namespace Platform
