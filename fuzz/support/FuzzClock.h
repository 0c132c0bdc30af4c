// The test clock for fuzz targets whose code waits (settle times, retries):
// every wait returns at once, so an input costs its work, not its sleeps.
// Called once per input; the clock forgets the sleeps it records, which a
// run of millions of inputs would otherwise pile up.
#pragma once

#include "Platform/core/Clock.h"

#include <memory>

namespace Fuzz {

inline void UseAutoAdvancingClock()
{
    static const std::shared_ptr<Platform::ManualClock> clock = [] {
        auto manual = std::make_shared<Platform::ManualClock>();
        manual->SetAutoAdvance(true);
        Platform::SetClock(manual);
        return manual;
    }();
    clock->ClearSleeps();
}

} // namespace Fuzz
