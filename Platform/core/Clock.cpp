#include "Platform/core/Clock.h"

#include "Platform/core/ProcessReset.h"

#include <ctime>
#include <thread>

namespace Platform {

namespace {

std::mutex g_clockMutex;

// The clock in force; never destroyed, as the retired ones below.
std::shared_ptr<Clock>& CurrentClock()
{
    static auto* clock = new std::shared_ptr<Clock>;
    return *clock;
}
// Clocks that were replaced stay alive: a thread still inside SleepFor or
// WaitFor of the old clock must not be left on freed memory. Never destroyed,
// for the same reason: a worker left to end on its own may still wait on one
// while the process's exit handlers run.
std::vector<std::shared_ptr<Clock>>& RetiredClocks()
{
    static auto* clocks = new std::vector<std::shared_ptr<Clock>>;
    return *clocks;
}

// Never destroyed either: a thread left running reads the time while exit handlers run.
SystemClock& RealClock()
{
    static auto* clock = new SystemClock;
    return *clock;
}

} // namespace

Clock& GetClock()
{
    std::lock_guard lock(g_clockMutex);
    if (const auto& clock = CurrentClock()) {
        return *clock;
    }
    return RealClock();
}

void SetClock(std::shared_ptr<Clock> clock)
{
    static const bool registered = (RegisterProcessReset([] { SetClock(nullptr); }), true);
    (void)registered;
    std::lock_guard lock(g_clockMutex);
    if (CurrentClock()) {
        RetiredClocks().push_back(CurrentClock());
    }
    CurrentClock() = std::move(clock);
}

SystemTime SystemClock::UtcNow() const { return std::chrono::system_clock::now(); }

std::chrono::minutes SystemClock::LocalOffset() const
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return std::chrono::minutes(local.tm_gmtoff / 60);
}

std::uint64_t SystemClock::TickCount64() const
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1'000'000u;
}

void SystemClock::SleepFor(Milliseconds duration)
{
    if (duration.count() <= 0) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(duration);
}

bool SystemClock::WaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                          Milliseconds timeout, const std::function<bool()>& ready)
{
    return cv.wait_for(lock, timeout, ready);
}

ManualClock::ManualClock(SystemTime utcStart, std::uint64_t tickStart) : utc_(utcStart), ticks_(tickStart) {}

SystemTime ManualClock::UtcNow() const
{
    std::lock_guard lock(mutex_);
    return utc_;
}

std::chrono::minutes ManualClock::LocalOffset() const
{
    std::lock_guard lock(mutex_);
    return offset_;
}

std::uint64_t ManualClock::TickCount64() const
{
    std::lock_guard lock(mutex_);
    return ticks_;
}

void ManualClock::SleepFor(Milliseconds duration)
{
    {
        std::lock_guard lock(mutex_);
        sleeps_.push_back(duration);
    }
    if (duration.count() > 0) {
        Advance(duration);
    }
}

bool ManualClock::WaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                          Milliseconds timeout, const std::function<bool()>& ready)
{
    if (ready()) {
        return true;
    }
    std::uint64_t deadline;
    bool autoAdvance;
    {
        std::lock_guard own(mutex_);
        deadline = ticks_ + static_cast<std::uint64_t>(timeout.count() < 0 ? 0 : timeout.count());
        autoAdvance = autoAdvance_;
    }
    if (autoAdvance) {
        std::uint64_t now = TickCount64();
        if (deadline > now) {
            Advance(Milliseconds(deadline - now));
        }
        return ready();
    }
    // The caller's condition variable is notified by the caller's peers; the
    // clock's advances are seen by polling it briefly, which costs no test time.
    while (!ready()) {
        if (TickCount64() >= deadline) {
            return ready();
        }
        cv.wait_for(lock, std::chrono::milliseconds(1));
    }
    return true;
}

void ManualClock::Advance(Milliseconds duration)
{
    if (duration.count() <= 0) {
        return;
    }
    std::lock_guard lock(mutex_);
    utc_ += duration;
    ticks_ += static_cast<std::uint64_t>(duration.count());
}

void ManualClock::SetUtcNow(SystemTime utc)
{
    std::lock_guard lock(mutex_);
    utc_ = utc;
}

void ManualClock::SetLocalOffset(std::chrono::minutes offset)
{
    std::lock_guard lock(mutex_);
    offset_ = offset;
}

void ManualClock::SetTickCount64(std::uint64_t ticks)
{
    std::lock_guard lock(mutex_);
    ticks_ = ticks;
}

void ManualClock::SetAutoAdvance(bool on)
{
    std::lock_guard lock(mutex_);
    autoAdvance_ = on;
}

std::vector<Milliseconds> ManualClock::Sleeps() const
{
    std::lock_guard lock(mutex_);
    return sleeps_;
}

void ManualClock::ClearSleeps()
{
    std::lock_guard lock(mutex_);
    sleeps_.clear();
}

} // namespace Platform
