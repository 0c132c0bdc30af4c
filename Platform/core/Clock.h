// The one source of time for the whole system. Every wait, poll, retry and
// time-out goes through GetClock(), so tests swap in a ManualClock and never sleep.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform {

using Milliseconds = std::chrono::milliseconds;
using SystemTime = std::chrono::system_clock::time_point;

class Clock {
public:
    virtual ~Clock() = default;

    // Wall-clock time in UTC.
    virtual SystemTime UtcNow() const = 0;
    // Offset of local time from UTC (local = UTC + offset).
    virtual std::chrono::minutes LocalOffset() const = 0;
    SystemTime LocalNow() const { return UtcNow() + LocalOffset(); }

    // Milliseconds since start-up; never goes back.
    virtual std::uint64_t TickCount64() const = 0;
    // The 32-bit tick count wraps to 0 after 2^32 ms, as on Windows.
    std::uint32_t TickCount32() const { return static_cast<std::uint32_t>(TickCount64()); }

    virtual void SleepFor(Milliseconds duration) = 0;

    // Waits on `cv` (with `lock` held) until `ready()` holds or `timeout` passes
    // on this clock. Returns the final value of `ready()`.
    virtual bool WaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                         Milliseconds timeout, const std::function<bool()>& ready) = 0;
};

// The process's clock: the real one unless a test installed another.
Clock& GetClock();
// Installs `clock` for the whole process; nullptr restores the real clock.
// A replaced clock is kept alive until the process ends.
void SetClock(std::shared_ptr<Clock> clock);

class SystemClock final : public Clock {
public:
    SystemTime UtcNow() const override;
    std::chrono::minutes LocalOffset() const override;
    std::uint64_t TickCount64() const override;
    void SleepFor(Milliseconds duration) override;
    bool WaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                 Milliseconds timeout, const std::function<bool()>& ready) override;
};

// A clock that moves only when told. SleepFor returns at once and moves the
// time on by the duration asked (recorded in Sleeps()). A timed wait returns as
// soon as `ready()` holds; otherwise it waits until the clock reaches its
// deadline through Advance() or another thread's sleep, or, with auto-advance
// on, jumps the clock to its deadline at once and reports the time-out.
class ManualClock final : public Clock {
public:
    explicit ManualClock(SystemTime utcStart = SystemTime{std::chrono::hours(24 * 365 * 56)},
                         std::uint64_t tickStart = 1'000'000);

    SystemTime UtcNow() const override;
    std::chrono::minutes LocalOffset() const override;
    std::uint64_t TickCount64() const override;
    void SleepFor(Milliseconds duration) override;
    bool WaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                 Milliseconds timeout, const std::function<bool()>& ready) override;

    void Advance(Milliseconds duration);
    void SetUtcNow(SystemTime utc);
    void SetLocalOffset(std::chrono::minutes offset);
    void SetTickCount64(std::uint64_t ticks);
    void SetAutoAdvance(bool on);

    std::vector<Milliseconds> Sleeps() const;
    // A long run (a fuzzer's) forgets what it has slept so far.
    void ClearSleeps();

private:
    mutable std::mutex mutex_;
    SystemTime utc_;
    std::chrono::minutes offset_{0};
    std::uint64_t ticks_;
    bool autoAdvance_ = false;
    std::vector<Milliseconds> sleeps_;
};

} // namespace Platform
