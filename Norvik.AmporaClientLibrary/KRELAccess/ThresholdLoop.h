// The write loop of the AC switch-back threshold, shared by every copy of the
// threshold accessor: each copy gives its own settings access, its own
// minimum and its own validation status. A refused threshold is replaced by
// the minimum, which rises by one for each refusal of it; the loop ends when
// the firmware echoes what was asked or the status says the road is closed
// (1). It never asks for ever: a reply that is no decimal number (the empty
// reply of a closed road among them) and a minimum past 99 throw
// ThresholdError.
#pragma once

#include "Platform/async/Task.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace Norvik::AmporaClientLibrary::KRELAccess {

class ThresholdError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ThresholdRoad {
    // Sends a set of "PowerControl.BatterySwitchThreshold"; completes with the reply.
    std::function<Platform::Task<std::string>(std::string value)> setThreshold;
    // True when the copy's validation status is 1.
    std::function<bool()> roadClosed;
    // The copy's process-wide minimum, raised here.
    std::atomic<std::int32_t>* minimum = nullptr;
};

// The highest threshold the firmware takes.
inline constexpr std::int32_t kHighestBatteryThreshold = 99;

// The decimal reply as a threshold; ThresholdError otherwise.
std::uint32_t ParseThresholdReply(const std::string& reply);

// Writes `requested` and completes with the threshold the firmware holds afterwards.
Platform::Task<std::uint32_t> WriteThreshold(ThresholdRoad road, std::int64_t requested);

} // namespace Norvik::AmporaClientLibrary::KRELAccess
