// A job run by a window timer of the main window, on that window's thread.
#pragma once

#include "Vistrel/core/jobs/ILumiraJob.h"
#include "Vistrel/core/timers/ITimerToken.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Lumira {

class TimerJob : public ITimerToken {
public:
    TimerJob(std::shared_ptr<ILumiraJob> job, HWND window, UINT_PTR timerId, std::uint32_t intervalMs, bool repeat);

    std::int32_t Start() override;
    std::int32_t Stop() override;
    void Restart(std::uint32_t intervalMs) override;
    std::int32_t IsRunning() const override { return running_.load(); }
    UINT_PTR GetTimerId() const override { return timerId_; }

    bool Repeats() const { return repeat_; }
    std::uint32_t GetInterval() const { return intervalMs_.load(); }
    // Runs the job without a token; the result is dropped.
    void RunJob();

private:
    const std::shared_ptr<ILumiraJob> job_;
    const HWND window_;
    const UINT_PTR timerId_;
    std::atomic<std::uint32_t> intervalMs_;
    const bool repeat_;
    std::atomic<std::int32_t> running_{0};
};

} // namespace Lumira
