// The product's timers: every timer created through it, by id, and the counter
// that hands out automatic ids (0x8001 to 0xEFFF, skipping ids in use).
#pragma once

#include "Vistrel/core/jobs/ILumiraJob.h"
#include "Vistrel/core/containers/LockedMap.h"
#include "Vistrel/core/timers/TimerJob.h"
#include "Vistrel/core/timers/TimerToken.h"

#include "Platform/core/WinTypes.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Lumira {

class TimerMap {
public:
    static constexpr std::uint32_t CounterStart = 0x8000;
    static constexpr std::uint32_t LastAutomaticId = 0xEFFF;

    // Creates the timer on `window` (the main window) and starts it; id 0 asks
    // for a new id. A timer of an id already in use replaces the old one, which
    // is stopped, and the window timer is set again with the new interval.
    // `token` (may be null) receives the new timer. False, and nothing created,
    // only when every automatic id is taken.
    bool SetTimer(HWND window, UINT_PTR timerId, std::uint32_t intervalMs, bool repeat,
                  std::shared_ptr<ILumiraJob> job, TimerToken* token);

    // WM_TIMER of the main window: a one-shot timer stops before its job runs;
    // the job runs here, synchronously. Unknown ids do nothing.
    void OnTimer(UINT_PTR timerId);

    std::shared_ptr<TimerJob> Find(UINT_PTR timerId) const;

private:
    std::uint32_t DrawAutomaticId();

    LockedMap<UINT_PTR, std::shared_ptr<TimerJob>> timers_;
    std::atomic<std::uint32_t> counter_{CounterStart};
};

} // namespace Lumira
