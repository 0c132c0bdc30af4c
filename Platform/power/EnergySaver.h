// The operating system's energy saver (Windows.System.Power.PowerManager):
// its status and the change notification, which the system delivers on a
// worker thread of its own. The simulated machine's "energySaver" (machine.json)
// unless a test sets one.
#pragma once

#include "Platform/core/EventSource.h"

#include <cstdint>

namespace Platform::Power {

enum class EnergySaverStatus : std::int32_t {
    Disabled = 0,
    Off = 1,
    On = 2,
};

EnergySaverStatus GetEnergySaverStatus();

// Handlers get no arguments (the sender is the power manager itself).
[[nodiscard]] EventToken AddEnergySaverStatusChanged(std::function<void()> handler);

// Raises the change on a worker thread; returns once every handler has run there.
void RaiseEnergySaverStatusChanged();
// Stores the status and raises the change as above.
void SetEnergySaverStatusForTest(EnergySaverStatus status);

} // namespace Platform::Power
