// Diagnostics: the battery charge-control word, its override, and the battery
// test log writer.
#include "Norvik.Zodado.Client/krel/Diagnostics.h"

#include "Norvik.Zodado.Client/batterytest/BatteryTestLog.h"
#include "Norvik.Zodado.Client/krel/WordFeature.h"

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Commands {

using Helper::CommandTypes;

// The bool is ReadWord's own answer and the word comes back through the parameter, so check the
// bool before using the word.
bool Diagnostics::GetBatteryChargeControl(std::uint64_t& ulBatteryChargeControl) const
{
    return Helper::Detail::ReadWord(CommandTypes::BatteryChargeControl, ulBatteryChargeControl);
}

bool Diagnostics::GetBatteryChargeControlOverride(std::uint64_t& ulBatteryChargeControlOverride) const
{
    return Helper::Detail::ReadWord(CommandTypes::BatteryChargeControlOverride, ulBatteryChargeControlOverride);
}

// The control word and its override have separate commands, so writing one here sends nothing for
// the other.
bool Diagnostics::SetBatteryChargeControl(std::uint64_t ulBatteryChargeControl) const
{
    return Helper::Detail::WriteWord(CommandTypes::BatteryChargeControl, ulBatteryChargeControl);
}

bool Diagnostics::SetBatteryChargeControlOverride(std::uint64_t ulBatteryChargeControlOverride) const
{
    return Helper::Detail::WriteWord(CommandTypes::BatteryChargeControlOverride, ulBatteryChargeControlOverride);
}

// Adds nothing to the message, so callers end their lines with "\n" themselves. The readers ignore
// the bool, so a log write that answers false does not alter their results.
bool Diagnostics::BatteryTestWriteLog(std::string_view Message) const
{
    return Helper::WriteBatteryTestLog(Message);
}

// Hands back the writer's task without waiting for it.
Platform::Task<void> Diagnostics::WriteLog(std::string Message) const
{
    return Helper::WriteBatteryTestLogAsync(std::move(Message));
}

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Commands
