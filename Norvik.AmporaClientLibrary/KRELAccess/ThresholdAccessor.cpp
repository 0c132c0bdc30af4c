#include "Norvik.AmporaClientLibrary/KRELAccess/ThresholdAccessor.h"

#include "Norvik.AmporaClientLibrary/KRELAccess/AppServiceAccess.h"
#include "Norvik.AmporaClientLibrary/PowerConstants.h"
#include "Norvik.AmporaClientLibrary/ViewModel/CommonViewModel.h"
#include "Platform/winrt/ApplicationDataContainer.h"

#include <charconv>
#include <string>

namespace Norvik::AmporaClientLibrary::KRELAccess {

namespace {

constexpr std::int32_t kDefaultMinimum = 15;
constexpr std::int32_t kHighestThreshold = 99;

std::uint32_t ThresholdOf(const std::string& reply)
{
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(reply.data(), reply.data() + reply.size(), value);
    if (reply.empty() || error != std::errc() || end != reply.data() + reply.size()) {
        throw ThresholdError("the firmware's threshold reply is not a decimal number: \"" + reply + "\"");
    }
    return value;
}

} // namespace

ThresholdAccessor::ThresholdAccessor() { MinimumBatteryThreshold = kDefaultMinimum; }

Platform::Task<void> ThresholdAccessor::SetBatteryThreshold()
{
    const auto alive = weak_from_this().lock();
    std::string text = std::to_string(BatteryThresholdValue.load());
    Platform::ApplicationData::RoamingSettings().Insert("New_ThresholdValue", text);
    std::string reply;
    for (;;) {
        reply = co_await AppServiceAccess::Instance().ServiceSetKrel(std::string(PowerConstants::Batteryswitchthreshold),
                                                                     text);
        // Without a number the firmware never echoes one: stop instead of asking for ever.
        (void)ThresholdOf(reply);
        if (reply != text) {
            if (text == std::to_string(MinimumBatteryThreshold.load())) {
                ++MinimumBatteryThreshold;
            }
            if (MinimumBatteryThreshold > kHighestThreshold) {
                throw ThresholdError("the firmware refused every threshold up to 99");
            }
            text = std::to_string(MinimumBatteryThreshold.load());
        }
        if (ViewModel::CommonViewModel::IsValidationFailure == 1 || text == reply) {
            break;
        }
    }
    BatteryThresholdValue = ThresholdOf(reply);
}

Platform::Task<void> ThresholdAccessor::GetBatteryThreshold()
{
    const auto alive = weak_from_this().lock();
    const std::string reply =
        co_await AppServiceAccess::Instance().ServiceGetKrel(std::string(PowerConstants::Batteryswitchthreshold));
    const std::uint32_t threshold = ThresholdOf(reply);
    BatteryThresholdValue = threshold;
    Platform::ApplicationData::RoamingSettings().Insert("ThresholdValue", threshold);
}

} // namespace Norvik::AmporaClientLibrary::KRELAccess
