/*
 * Moves the battery switch threshold between the shared AppServiceAccess and
 * BatteryThresholdValue. Both operations await the reply, range-check it through AsThreshold and
 * only then store it, so an exception on the way leaves the old value standing.
 */
#include "Norvik.AmporaClient/KRELAccess/ThresholdAccessor.h"

#include "Norvik.AmporaClient/AppState.h"
#include "Norvik.AmporaClient/KRELAccess/AppServiceAccess.h"
#include "Norvik.AmporaClientLibrary/PowerConstants.h"

#include <limits>
#include <string>
#include <utility>

namespace Norvik::AmporaClient::KRELAccess {

using AmporaClientLibrary::PowerConstants;
using AmporaClientLibrary::KRELAccess::ParseThresholdReply;

namespace {

// Narrows the unsigned reply to the signed field: 2147483647 passes, 2147483648 throws instead of
// turning negative.
std::int32_t AsThreshold(std::uint32_t value)
{
    if (!std::in_range<std::int32_t>(value)) {
        throw ThresholdError("the firmware's threshold is out of range: " + std::to_string(value));
    }
    return static_cast<std::int32_t>(value);
}

} // namespace

Platform::Task<void> ThresholdAccessor::GetBatteryThreshold()
{
    // Kept in the coroutine's frame, this reference holds a shared accessor alive across the
    // await, since the result is stored in a member afterwards.
    const auto alive = weak_from_this().lock();
    const std::string reply =
        co_await AppServiceAccess::Instance().ServiceGetKrel(std::string(PowerConstants::Batteryswitchthreshold));
    BatteryThresholdValue = AsThreshold(ParseThresholdReply(reply));
}

Platform::Task<void> ThresholdAccessor::SetBatteryThreshold()
{
    const auto alive = weak_from_this().lock();
    // The road hands the write loop its setter, its test for status 1, and a pointer to the
    // application-wide minimum, so changes to that minimum outlast this call.
    AmporaClientLibrary::KRELAccess::ThresholdRoad road{
        [](std::string value) {
            return AppServiceAccess::Instance().ServiceSetKrel(std::string(PowerConstants::Batteryswitchthreshold),
                                                               std::move(value));
        },
        [] { return AppState::IsValidationFailure == 1; }, &AppState::MinimumBatteryThreshold};
    BatteryThresholdValue =
        AsThreshold(co_await AmporaClientLibrary::KRELAccess::WriteThreshold(std::move(road), BatteryThresholdValue.load()));
}

} // namespace Norvik::AmporaClient::KRELAccess
