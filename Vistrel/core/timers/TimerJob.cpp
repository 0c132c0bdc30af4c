/*
 * Drives one window timer by window and id, and keeps an atomic running flag whose earlier value
 * Start and Stop return. RunJob only executes the job; stopping a one-shot timer is left to the
 * caller.
 */
#include "Vistrel/core/timers/TimerJob.h"

#include "Platform/desktop/Timers.h"

namespace Lumira {

TimerJob::TimerJob(std::shared_ptr<ILumiraJob> job, HWND window, UINT_PTR timerId, std::uint32_t intervalMs,
                   bool repeat)
    : job_(std::move(job)), window_(window), timerId_(timerId), intervalMs_(intervalMs), repeat_(repeat)
{
}

// The window-timer results are not looked at: a timer whose window is gone never fires.
std::int32_t TimerJob::Start()
{
    std::int32_t previous = running_.load();
    if (previous != 0) {
        Stop();
    }
    static_cast<void>(Platform::SetTimer(window_, timerId_, intervalMs_.load()));
    running_.store(1);
    return previous;
}

std::int32_t TimerJob::Stop()
{
    Platform::KillTimer(window_, timerId_);
    return running_.exchange(0);
}

void TimerJob::Restart(std::uint32_t intervalMs)
{
    // Stopping first spares Start a second stop; the interval must be stored before Start reads
    // it.
    Stop();
    if (intervalMs != 0) {
        intervalMs_.store(intervalMs);
    }
    Start();
}

void TimerJob::RunJob()
{
    if (job_) {
        job_->Execute(nullptr);
    }
}

} // namespace Lumira
