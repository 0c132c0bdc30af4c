// The charge of all batteries together in percent, from the aggregate
// battery's remaining and full-charge capacities (mWh): rounded to a whole
// number with halves to the even neighbour; -1 when either is unknown or negative, or
// the full-charge capacity is 0.
#pragma once

#include <cstdint>
#include <optional>

namespace Norvik::AmporaBackgroundTask::Helpers {

double BatteryPercent(std::optional<std::int32_t> remainingMilliwattHours,
                      std::optional<std::int32_t> fullChargeMilliwattHours);

} // namespace Norvik::AmporaBackgroundTask::Helpers
