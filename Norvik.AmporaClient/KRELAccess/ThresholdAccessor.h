// The AC switch-back threshold through the application's settings access: the
// client library's write loop with the application's minimum
// (AppState::MinimumBatteryThreshold, 10 at start) and validation status. A
// refused threshold falls back to the minimum, which rises by one for each
// refusal of it.
//
// Both operations fail their task (ThresholdError) on a reply that is not a
// decimal number (the empty reply of a closed road among them), and the write
// also once the minimum would pass 99; BatteryThresholdValue is then unchanged.
#pragma once

#include "Norvik.AmporaClientLibrary/KRELAccess/ThresholdLoop.h"
#include "Platform/async/Task.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Norvik::AmporaClient::KRELAccess {

using AmporaClientLibrary::KRELAccess::ThresholdError;

class ThresholdAccessor : public std::enable_shared_from_this<ThresholdAccessor> {
public:
    // Written when a reply arrives, on the reply's thread.
    std::atomic<std::int32_t> BatteryThresholdValue{0};

    Platform::Task<void> GetBatteryThreshold();
    // Leaves the threshold the firmware reports back in BatteryThresholdValue.
    Platform::Task<void> SetBatteryThreshold();
};

} // namespace Norvik::AmporaClient::KRELAccess
