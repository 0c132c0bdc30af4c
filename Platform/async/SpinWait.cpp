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
    : longest_(std::max<std::int64_t>(longest.count(), 0)), floor_(longest_ / 16), usual_((longest_ + kBoundPerUsual - 1) / kBoundPerUsual)
{
}

std::int64_t AdaptiveSpin::PlainBound() const noexcept
{
    if (missed_.load(std::memory_order_relaxed) >= kGiveUp) {
        return floor_;
    }
    return std::clamp<std::int64_t>(kBoundPerUsual * usual_.load(std::memory_order_relaxed), floor_, longest_);
}

std::chrono::nanoseconds AdaptiveSpin::Bound() const noexcept
{
    return std::chrono::nanoseconds(PlainBound());
}

// The shares below are kept loosely: concurrent spinners may lose an update, which only blurs the average.
void AdaptiveSpin::Caught(std::int64_t took, bool probe) noexcept
{
    const std::int64_t usual = usual_.load(std::memory_order_relaxed);
    usual_.store(usual + (took - usual) / 8, std::memory_order_relaxed);
    const int missed = missed_.load(std::memory_order_relaxed);
    // A probe that caught the event: waits here are short again.
    missed_.store(probe ? std::min(missed, kGiveUp / 2) : missed - missed / 16, std::memory_order_relaxed);
}

void AdaptiveSpin::Missed() noexcept
{
    const int missed = missed_.load(std::memory_order_relaxed);
    missed_.store(missed + (kAllMissed - missed) / 16, std::memory_order_relaxed);
}

AdaptiveSpin::Spinner::Spinner(AdaptiveSpin& owner) noexcept : owner_(owner), allowed_(false)
{
    bound_ = owner_.PlainBound();
    if (bound_ <= 0) {
        return;
    }
    // Giving up leaves no spin long enough to show that waits got short again:
    // now and then one spins the longest.
    if (owner_.missed_.load(std::memory_order_relaxed) >= kGiveUp &&
        owner_.atFloor_.fetch_add(1, std::memory_order_relaxed) % kProbeEvery == 0) {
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
    owner_.Missed();
    return true;
}

void AdaptiveSpin::Spinner::Succeeded() noexcept
{
    owner_.Caught(Since(start_), probe_);
}

} // namespace Platform
