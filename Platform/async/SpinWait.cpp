#include "Platform/async/SpinWait.h"

#include <algorithm>
#include <thread>

namespace Platform {

namespace {

// Spinners hold processors others could use: a few at a time, none on one processor.
int MostSpinners() noexcept
{
    static const int most = [] {
        const int cores = static_cast<int>(std::thread::hardware_concurrency());
        return cores <= 1 ? 0 : std::max(2, cores / 4);
    }();
    return most;
}

std::atomic<int> spinners{0};

// The bound is processor time spent, not a time-out anyone sees: real time, not the program's clock.
std::int64_t Since(std::chrono::steady_clock::time_point start) noexcept
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

AdaptiveSpin::AdaptiveSpin(std::chrono::nanoseconds longest) noexcept
    : longest_(std::max<std::int64_t>(longest.count(), 0)), floor_(longest_ / 16), bound_(longest_)
{
}

std::chrono::nanoseconds AdaptiveSpin::Bound() const noexcept
{
    return std::chrono::nanoseconds(bound_.load(std::memory_order_relaxed));
}

AdaptiveSpin::Spinner::Spinner(AdaptiveSpin& owner) noexcept : owner_(owner), allowed_(false)
{
    bound_ = owner_.bound_.load(std::memory_order_relaxed);
    if (bound_ <= 0) {
        return;
    }
    // At the floor no spin could show that waits got shorter again: now and
    // then one spins the longest once.
    if (bound_ <= owner_.floor_ && owner_.atFloor_.fetch_add(1, std::memory_order_relaxed) % kProbeEvery == 0) {
        bound_ = owner_.longest_;
        probe_ = true;
    }
    if (spinners.fetch_add(1, std::memory_order_relaxed) >= MostSpinners()) {
        spinners.fetch_sub(1, std::memory_order_relaxed);
        return;
    }
    allowed_ = true;
    start_ = std::chrono::steady_clock::now();
}

AdaptiveSpin::Spinner::~Spinner()
{
    if (allowed_) {
        spinners.fetch_sub(1, std::memory_order_relaxed);
    }
}

bool AdaptiveSpin::Spinner::OutOfTime() noexcept
{
    if (Since(start_) < bound_) {
        return false;
    }
    // Waits here outlast the spin: spin less next time. A quarter, not half: a
    // rare slow wait must not undo what the usual quick ones showed.
    if (!probe_) {
        owner_.bound_.store(std::max(owner_.floor_, bound_ - bound_ / 4), std::memory_order_relaxed);
    }
    return true;
}

void AdaptiveSpin::Spinner::Succeeded() noexcept
{
    const std::int64_t wanted = std::clamp<std::int64_t>(2 * Since(start_), owner_.floor_, owner_.longest_);
    if (probe_ || wanted > owner_.bound_.load(std::memory_order_relaxed)) {
        owner_.bound_.store(wanted, std::memory_order_relaxed);
    }
}

} // namespace Platform
