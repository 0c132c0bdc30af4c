/*
 * Computes the percentage in whole numbers, so that exact halves are recognised without
 * floating-point error.
 */
#include "Norvik.AmporaBackgroundTask/Helpers/BatteryPercent.h"

namespace Norvik::AmporaBackgroundTask::Helpers {

double BatteryPercent(std::optional<std::int32_t> remaining, std::optional<std::int32_t> full)
{
    if (!remaining || !full || *remaining < 0 || *full <= 0) {
        return -1;
    }
    // Exact integers: 25250 of 50000 is 50.5, which goes to 50.
    const auto divisor = static_cast<std::uint64_t>(*full);
    // Widened before multiplying, as the product can exceed 32 bits. Remaining above full is not
    // capped and gives more than 100.
    const std::uint64_t scaled = static_cast<std::uint64_t>(*remaining) * 100;
    std::uint64_t quotient = scaled / divisor;
    // Doubling the rest compares it with one half exactly: 25750 of 50000 gives 51 with rest
    // 25000, a tie, and the odd 51 goes up to 52.
    const std::uint64_t twiceRest = (scaled % divisor) * 2;
    if (twiceRest > divisor || (twiceRest == divisor && quotient % 2 == 1)) {
        ++quotient;
    }
    return static_cast<double>(quotient);
}

} // namespace Norvik::AmporaBackgroundTask::Helpers
