/*
 * Moves the threshold between the firmware, BatteryThresholdValue and the roaming settings. A
 * write goes through the shared retry loop over a road built from this copy's access, status and
 * minimum; a read is a single request.
 */
#include "Norvik.AmporaClientLibrary/KRELAccess/ThresholdAccessor.h"

#include "Norvik.AmporaClientLibrary/KRELAccess/AppServiceAccess.h"
#include "Norvik.AmporaClientLibrary/PowerConstants.h"
#include "Norvik.AmporaClientLibrary/ViewModel/CommonViewModel.h"
#include "Platform/winrt/ApplicationDataContainer.h"

#include <string>

namespace Norvik::AmporaClientLibrary::KRELAccess {

namespace {

constexpr std::int32_t kDefaultMinimum = 15;

} // namespace

ThresholdAccessor::ThresholdAccessor() { MinimumBatteryThreshold = kDefaultMinimum; }

Platform::Task<void> ThresholdAccessor::SetBatteryThreshold()
{
    // Keeps the accessor alive across the suspension. Without an owning shared_ptr this is null,
    // and the caller must keep the object alive.
    const auto alive = weak_from_this().lock();
    const std::uint32_t requested = BatteryThresholdValue.load();
    // Stored before the firmware is asked, so it holds the requested number even when the loop
    // settles on another.
    Platform::ApplicationData::RoamingSettings().Insert("New_ThresholdValue", std::to_string(requested));
    ThresholdRoad road{
        [](std::string value) {
            return AppServiceAccess::Instance().ServiceSetKrel(std::string(PowerConstants::Batteryswitchthreshold),
                                                               std::move(value));
        },
        [] { return ViewModel::CommonViewModel::IsValidationFailure == 1; }, &MinimumBatteryThreshold};
    BatteryThresholdValue = co_await WriteThreshold(std::move(road), requested);
}

Platform::Task<void> ThresholdAccessor::GetBatteryThreshold()
{
    const auto alive = weak_from_this().lock();
    const std::string reply =
        co_await AppServiceAccess::Instance().ServiceGetKrel(std::string(PowerConstants::Batteryswitchthreshold));
    // Parsed first, so a throw leaves both the property and the setting as they were.
    const std::uint32_t threshold = ParseThresholdReply(reply);
    BatteryThresholdValue = threshold;
    Platform::ApplicationData::RoamingSettings().Insert("ThresholdValue", threshold);
}

} // namespace Norvik::AmporaClientLibrary::KRELAccess
