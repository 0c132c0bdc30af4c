// The AC switch-back threshold: the battery percentage at which the system
// goes back to AC power. A value the firmware refuses falls back to the
// process-wide minimum, which rises by one each time the firmware refuses it.
// The threshold is also left in the roaming settings for the background task.
//
// Both operations fail their task on an error, and on a reply that is not a
// decimal number (the empty reply of a closed road among them); the write
// also fails once the fallback would pass 99. BatteryThresholdValue is then
// unchanged.
#pragma once

#include "Norvik.AmporaClientLibrary/KRELAccess/ThresholdLoop.h"
#include "Platform/async/Task.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Norvik::AmporaClientLibrary::KRELAccess {

class ThresholdAccessor : public std::enable_shared_from_this<ThresholdAccessor> {
public:
    // Sets MinimumBatteryThreshold back to 15.
    ThresholdAccessor();

    // Written when a reply arrives, on the reply's thread; read on the UI thread.
    std::atomic<std::uint32_t> BatteryThresholdValue{0};
    static inline std::atomic<std::int32_t> MinimumBatteryThreshold{15};

    Platform::Task<void> SetBatteryThreshold();
    Platform::Task<void> GetBatteryThreshold();
};

} // namespace Norvik::AmporaClientLibrary::KRELAccess
