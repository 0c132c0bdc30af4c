/*
 * Keeps timers by id in a locked map and routes timer messages to their jobs. SetTimer picks an id
 * if asked, swaps the new timer into its slot, then starts it. OnTimer looks the timer up and runs
 * its job outside the map's lock.
 */
#include "Vistrel/core/timers/TimerMap.h"

#include <utility>

namespace Lumira {

std::uint32_t TimerMap::DrawAutomaticId()
{
    // The counter starts at 0x8000, so the first id is 0x8001; the draw after 0xEFFF is 0xF000,
    // which wraps to 0x8001.
    std::uint32_t candidate = ++counter_;
    if (candidate < CounterStart || candidate > LastAutomaticId) {
        counter_.store(CounterStart);
        candidate = ++counter_;
    }
    return candidate;
}

bool TimerMap::SetTimer(HWND window, UINT_PTR timerId, std::uint32_t intervalMs, bool repeat,
                        std::shared_ptr<ILumiraJob> job, TimerToken* token)
{
    if (timerId == 0) {
        // Timers are never removed, so once every automatic id is taken the
        // search ends after one round instead of going on for ever.
        timerId = timers_.Locked([this](auto& timers) -> UINT_PTR {
            for (std::uint32_t tries = 0; tries < LastAutomaticId - CounterStart; ++tries) {
                std::uint32_t candidate = DrawAutomaticId();
                if (timers.count(candidate) == 0) {
                    return candidate;
                }
            }
            return 0;
        });
        if (timerId == 0) {
            return false;
        }
    }
    auto timer = std::make_shared<TimerJob>(std::move(job), window, timerId, intervalMs, repeat);
    std::shared_ptr<TimerJob> replaced = timers_.Locked([&](auto& timers) {
        std::shared_ptr<TimerJob>& slot = timers[timerId];
        return std::exchange(slot, timer);
    });
    if (replaced) {
        // When both timers share window and id, the old one must be killed before the new one is
        // set, or the kill would hit the new one.
        replaced->Stop();
        timer->Restart(0);
    } else {
        timer->Start();
    }
    if (token != nullptr) {
        *token = TimerToken(timer);
    }
    return true;
}

void TimerMap::OnTimer(UINT_PTR timerId)
{
    std::shared_ptr<TimerJob> timer = Find(timerId);
    if (!timer) {
        return;
    }
    if (!timer->Repeats()) {
        // Stopped before the job, so a job that starts its timer again keeps it running.
        timer->Stop();
    }
    timer->RunJob();
}

std::shared_ptr<TimerJob> TimerMap::Find(UINT_PTR timerId) const
{
    std::shared_ptr<TimerJob> timer;
    timers_.Get(timerId, timer);
    return timer;
}

} // namespace Lumira
