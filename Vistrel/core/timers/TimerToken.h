// The caller's share of a timer. Copies share the timer; dropping the last
// token leaves the timer running, because the product still holds it.
#pragma once

#include "Vistrel/core/timers/ITimerToken.h"
#include "Vistrel/core/timers/TimerJob.h"

#include <memory>

namespace Lumira {

class TimerToken : public ITimerToken {
public:
    TimerToken() = default;
    explicit TimerToken(std::shared_ptr<TimerJob> timer) : timer_(std::move(timer)) {}

    // Without a timer: start, stop and restart do nothing (start and stop
    // answer -1), IsRunning answers -1 and the id is 0.
    std::int32_t Start() override { return timer_ ? timer_->Start() : -1; }
    std::int32_t Stop() override { return timer_ ? timer_->Stop() : -1; }
    void Restart(std::uint32_t intervalMs) override
    {
        if (timer_) {
            timer_->Restart(intervalMs);
        }
    }
    std::int32_t IsRunning() const override { return timer_ ? timer_->IsRunning() : -1; }
    UINT_PTR GetTimerId() const override { return timer_ ? timer_->GetTimerId() : 0; }

    const std::shared_ptr<TimerJob>& GetTimer() const { return timer_; }

private:
    std::shared_ptr<TimerJob> timer_;
};

} // namespace Lumira
