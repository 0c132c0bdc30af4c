#include "Norvik.AmporaBackgroundTask/Helpers/BatteryPercent.h"

namespace Norvik::AmporaBackgroundTask::Helpers {

double BatteryPercent(std::optional<std::uint32_t> remaining, std::optional<std::uint32_t> full)
{
    if (!remaining || !full || *full == 0) {
        return -1;
    }
    // Exact integers: 25250 of 50000 is 50.5, which goes to 50.
    const std::uint64_t scaled = static_cast<std::uint64_t>(*remaining) * 100;
    std::uint64_t quotient = scaled / *full;
    const std::uint64_t twiceRest = (scaled % *full) * 2;
    if (twiceRest > *full || (twiceRest == *full && quotient % 2 == 1)) {
        ++quotient;
    }
    return static_cast<double>(quotient);
}

} // namespace Norvik::AmporaBackgroundTask::Helpers
