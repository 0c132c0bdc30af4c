/*
 * Turns a setting name, and for writes a text value, into one power-control call and packs the
 * outcome as reply text. Get compares the name with its rows in turn, and small adapters bring
 * text, flag and number results into one form. Set converts the value, writes it and goes back
 * through Get with the same name, so its reply shows what the firmware now holds. A name without a
 * row gives a default result whose served flag is false, which callers can tell from a command
 * that failed. No state is kept between calls.
 */
#include "Norvik.AmporaClientLibrary/KRELAccess/KrelSettingsDispatch.h"

#include "Norvik.AmporaClientLibrary/PowerConstants.h"

#include <cctype>
#include <charconv>
#include <stdexcept>

namespace Norvik::AmporaClientLibrary::KRELAccess {

namespace {

using PowerControl = KrelSettingsDispatch::PowerControl;

constexpr std::string_view kFastCharge = "PowerControl.FastCharge";
constexpr std::string_view kPasswordEnabled = "PowerControl.PasswordEnabled";

// Discards the text of a failed command, so that whatever it left in its output never reaches the
// reply.
KrelDispatchResult Served(bool succeeded, std::string reply)
{
    if (!succeeded) {
        return {true, false, {}};
    }
    return {true, true, std::move(reply)};
}

template <class Read>
KrelDispatchResult ReadText(Read read)
{
    std::string text;
    // The read needs its own statement: inside the call to Served, the text could be moved away
    // before the read had filled it, as argument order is not fixed.
    const bool ok = read(text);
    return Served(ok, std::move(text));
}

template <class Read>
KrelDispatchResult ReadFlag(Read read, bool lowerCase = false)
{
    bool flag = false;
    const bool ok = read(flag);
    const std::string text = KrelSettingsDispatch::BooleanText(flag);
    // The flag is turned into text even after a failure; Served then drops it.
    return Served(ok, lowerCase ? (flag ? "true" : "false") : text);
}

KrelDispatchResult ReadThreshold(const PowerControl& power)
{
    std::int32_t threshold = 0;
    const bool ok = power.GetBatterySwitchThreshold(threshold);
    return Served(ok, std::to_string(threshold));
}

// The result is a view into the argument and must not outlive it. For " 80\n" the first kept index
// is 1 and the last is 2, giving "80"; text of nothing but blanks gives an empty view.
std::string_view Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

} // namespace

std::int32_t KrelSettingsDispatch::ParseDecimal(std::string_view text)
{
    std::string_view digits = Trimmed(text);
    // std::from_chars accepts a minus sign but no plus, so a leading plus is removed first.
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
    }
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The end check refuses trailing characters: "80%" parses as 80 but stops at the percent sign,
    // and so throws. A number outside 32 bits, such as 2147483648, sets the error and throws too.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        throw std::invalid_argument("not a decimal integer: " + std::string(text));
    }
    return value;
}

bool KrelSettingsDispatch::ParseBoolean(std::string_view text)
{
    const std::string_view word = Trimmed(text);
    auto same = [&](std::string_view expected) {
        if (word.size() != expected.size()) {
            return false;
        }
        for (std::size_t i = 0; i < word.size(); ++i) {
            // The cast matters because std::tolower is undefined for negative char values. Only
            // the input is lowered, so the expected word must already be in lower case.
            if (std::tolower(static_cast<unsigned char>(word[i])) != expected[i]) {
                return false;
            }
        }
        return true;
    };
    if (same("true")) {
        return true;
    }
    if (same("false")) {
        return false;
    }
    throw std::invalid_argument("not a Boolean text: " + std::string(text));
}

KrelDispatchResult KrelSettingsDispatch::Get(const PowerControl& power, std::string_view name,
                                             const ChemistryRead& chemistry)
{
    using C = PowerConstants;
    if (name == kFastCharge) {
        return ReadFlag([&](bool& flag) { return power.GetFastCharge(flag); });
    }
    if (name == C::DeviceModeCommand) {
        return ReadText([&](std::string& text) { return power.GetDeviceMode(text); });
    }
    if (name == C::Peakshiftcommand) {
        return ReadText([&](std::string& text) { return power.GetPeakShift(text); });
    }
    if (name == C::IntelligentSchedulerCommand) {
        return ReadText([&](std::string& text) { return power.GetIntelligentChargeScheduler(text); });
    }
    if (name == C::SystemControlFeatureByteCommand) {
        return ReadFlag(
            [&](bool& flag) {
                // The byte's text is required by the call but not answered; the reply is only the
                // support flag.
                std::string featureByte;
                return power.GetKOVASystemControlFeatureByteSupport(flag, featureByte);
            },
            true);
    }
    if (name == C::SystemBoardIdCommand) {
        return ReadText([&](std::string& text) {
            // The presence flag is not part of the reply; success is what the call itself returns.
            bool present = false;
            return power.GetSystemBoardId(present, text);
        });
    }
    if (name == C::Batteryswitchthreshold) {
        return ReadThreshold(power);
    }
    if (name == C::Batterychargecommand || name == C::BatteryChargeControlcommand) {
        return ReadText([&](std::string& text) { return power.GetBatteryChargeControl(text); });
    }
    if (name == C::BatteryInfocommand) {
        return ReadText([&](std::string& text) { return power.GetBatteryInfo(0, text); });
    }
    if (name == C::BatteryChemistrycommand) {
        // Calling an empty std::function throws, so it is tested first; without a callback the row
        // answers as served but failed.
        return ReadText([&](std::string& text) { return chemistry && chemistry(text); });
    }
    if (name == kPasswordEnabled) {
        return ReadFlag([&](bool& flag) { return power.GetPasswordEnabled(flag); });
    }
    if (name == C::CheckKOVAIHSCommand) {
        return ReadFlag([&](bool& flag) { return power.GetKOVAIHSSupport(flag); });
    }
    if (name == C::KOVAIHSCommand) {
        return ReadText([&](std::string& text) { return power.GetIntelligentHibernateTimes(text); });
    }
    return {};
}

KrelDispatchResult KrelSettingsDispatch::Set(const PowerControl& power, std::string_view name,
                                             std::string_view setvalue)
{
    using C = PowerConstants;
    // Each row writes, then answers with the read of the same setting.
    auto writeThenRead = [&](bool written) -> KrelDispatchResult {
        // A refused write ends here without a read, so the reply is empty instead of the old
        // value.
        if (!written) {
            return {true, false, {}};
        }
        // The callback can be left empty because Set has no chemistry row.
        return Get(power, name, {});
    };
    if (name == C::Peakshiftcommand) {
        return writeThenRead(power.SetPeakShift(setvalue));
    }
    if (name == C::DeviceModeCommand) {
        // The value is parsed before the setter is called, so text such as "abc" throws without
        // anything being written.
        return writeThenRead(power.SetDeviceMode(ParseDecimal(setvalue)));
    }
    if (name == kFastCharge) {
        return writeThenRead(power.SetFastCharge(ParseBoolean(setvalue)));
    }
    if (name == C::BatteryChargeControlcommand) {
        return writeThenRead(power.SetBatteryChargeControl(setvalue));
    }
    if (name == C::Batteryswitchthreshold) {
        return writeThenRead(power.SetBatterySwitchThreshold(ParseDecimal(setvalue)));
    }
    if (name == C::KOVAIHSCommand) {
        return writeThenRead(power.SetIntelligentHibernateTimes(setvalue));
    }
    if (name == C::IntelligentSchedulerCommand) {
        return writeThenRead(power.SetIntelligentChargeScheduler(setvalue));
    }
    // Names that can only be read, such as the password flag, also end here as not served.
    return {};
}

KrelDispatchResult KrelSettingsDispatch::Execute(const PowerControl& power, std::string_view name)
{
    // Any other name is reported as not served, without a call to the firmware.
    if (name != PowerConstants::Batterycommand) {
        return {};
    }
    return ReadText([&](std::string& text) { return power.GetBatteryInfo(0, text); });
}

} // namespace Norvik::AmporaClientLibrary::KRELAccess
