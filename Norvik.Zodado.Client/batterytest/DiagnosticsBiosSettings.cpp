// Diagnostics: the BIOS settings that shape charging, read as the "Value" texts
// of the BIOS enumerations ("choice,*current,..."), and the battery counts.
// Every reader catches its own failure, logs its line and answers what it had.
#include "Norvik.Zodado.Client/krel/Diagnostics.h"

#include "Norvik.Zodado.Client/krel/KrelDocument.h"
#include "Norvik.Zodado.Client/krel/WorkerWait.h"
#include "Norvik.Zodado.Client/rpc/JsonValueConversion.h"
#include "Norvik.Zodado.Client/wmi/WMIHelper.h"
#include "Platform/core/FailureText.h"
#include "Platform/core/Text.h"
#include "Platform/power/BatteryDevices.h"

#include <stdexcept>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Commands {

namespace {

using namespace Helper;

// These three constants are the fixed part of every query SettingTexts makes. The setting itself
// is chosen by a filter on the instance's Name, so a new setting needs only a new name.
constexpr const char* kSettingProperty = "Value";
constexpr const char* kSettingClass = "NorvikBIOS_BIOSEnumeration";
constexpr const char* kSettingNamespace = "root\\Norvik\\Kelmivo";

// A coroutine, so its strings are taken by value: they then live in its frame and do not depend on
// the caller's arguments while the query is awaited.
Platform::Task<std::vector<std::string>> ReadPropertyTexts(std::string property, std::string wmiClass,
                                                           std::string wmiNamespace, std::optional<std::string> filter)
{
    // The helper takes the filter before the namespace, the reverse of this function's own order.
    // All are texts, so a swap would still compile.
    const nlohmann::json values = co_await WMISDK::WMIHelper::GetWmiPropertyMultiValuesAsync<nlohmann::json>(
        std::move(property), std::move(wmiClass), std::move(filter), std::move(wmiNamespace));
    // An empty list passes and yields no texts. Anything that is not a list counts as a failed
    // read.
    if (!values.is_array()) {
        throw std::invalid_argument("the property values are no list");
    }
    std::vector<std::string> texts;
    for (const auto& value : values) {
        const auto text = Utils::ConvertJsonValue<std::optional<std::string>>(value);
        // One null value fails the whole read, and the texts gathered before it are dropped with
        // it.
        if (!text) {
            throw std::invalid_argument("a property value is null");
        }
        texts.push_back(*text);
    }
    co_return texts;
}

// The texts of one BIOS setting, waited for on a worker.
std::vector<std::string> SettingTexts(const Diagnostics& diagnostics, const char* settingName)
{
    // The name goes between the single quotes as it stands, so it must hold no single quote.
    // "Batt_LTemp" gives Name='Batt_LTemp'.
    const std::string filter = std::string("Name='") + settingName + "'";
    // The diagnostics object is captured by reference because this call waits for the worker,
    // while the filter is copied into the closure. A failed read surfaces here as an exception,
    // which the readers catch.
    return Detail::RunOnWorkerAndWait([&diagnostics, filter] {
        return diagnostics.GetWMIPropertyValue(kSettingProperty, kSettingClass, kSettingNamespace, filter);
    });
}

// A case-sensitive substring test. Text that may vary in case has to be lowered first, as
// GetBatteryHealthManager does.
bool Contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

// Pairs a substring to look for with the answer it stands for. The substring starts with the "*"
// of the current choice; without it, a choice that is merely on offer would match too.
template <class Result>
struct Pattern {
    const char* text;
    Result result;
};

// The first pattern found in the texts, in list order; logs prefix + text.
template <class Result, std::size_t N>
Result FindChoice(const Diagnostics& diagnostics, const char* settingName, const Pattern<Result> (&patterns)[N],
                  const char* hitPrefix, const char* errorLine)
{
    // The value-initialised result, that is the enum's zero value. It is the answer both when no
    // pattern matches and when the read fails; only the failure also writes errorLine.
    const Result notFound{};
    try {
        // The texts form the outer loop, so an earlier text wins over an earlier pattern: a second
        // text is looked at only when no pattern at all is in the first.
        for (const auto& text : SettingTexts(diagnostics, settingName)) {
            for (const auto& pattern : patterns) {
                if (Contains(text, pattern.text)) {
                    diagnostics.BatteryTestWriteLog(hitPrefix + text + "\n");
                    return pattern.result;
                }
            }
        }
    } catch (...) {
        Platform::LogCaughtException("Battery test: the BIOS setting ", settingName);
        diagnostics.BatteryTestWriteLog(errorLine);
    }
    return notFound;
}

// Narrows the platform's count to the 32-bit type of the public method. Nothing is caught here, so
// a failure passes to whoever awaits the task.
Platform::Task<std::int32_t> CountBatteryDevices()
{
    co_return static_cast<std::int32_t>(co_await Platform::Power::FindBatteryDeviceCountAsync());
}

// The star keeps the two apart: "*Activated" does not occur in "*Not Activated", because there the
// star stands before "Not". Their order therefore does not matter.
constexpr Pattern<NORVIK_ADAPTIVE_BATTERY_STATUS_RESULT> kStatusPatterns[] = {
    {"*Activated", NORVIK_ADAPTIVE_BATTERY_STATUS_ACTIVATED},
    {"*Not Activated", NORVIK_ADAPTIVE_BATTERY_STATUS_NOT_ACTIVATED},
};
// Being substrings, these also match longer forms such as "*Enabled" and "*Disabled".
constexpr Pattern<NORVIK_ADAPTIVE_BATTERY_RESULT> kEnablePatterns[] = {
    {"*Enable", NORVIK_ADAPTIVE_BATTERY_ENABLED},
    {"*Disable", NORVIK_ADAPTIVE_BATTERY_DISABLED},
};

} // namespace

// Not a coroutine itself: it moves its arguments on and hands back the task of ReadPropertyTexts.
// It catches nothing, so the method that waits for the task has to deal with the failure.
Platform::Task<std::vector<std::string>> Diagnostics::GetWMIPropertyValue(std::string property, std::string wmiClass,
                                                                          std::string wmiNamespace,
                                                                          std::optional<std::string> filter) const
{
    return ReadPropertyTexts(std::move(property), std::move(wmiClass), std::move(wmiNamespace), std::move(filter));
}

// The optimizer and extender readers differ only in setting name, pattern table and log texts; the
// search, the logging and the handling of failures are all in FindChoice.
NORVIK_ADAPTIVE_BATTERY_STATUS_RESULT Diagnostics::GetAdaptiveBatteryOptimizerStatus() const
{
    return FindChoice(*this, "Adaptive Battery Optimizer Status", kStatusPatterns,
                      "Adaptive Battery Optimizer Status: ", "GetAdaptiveBatteryOptimizerStatus not found. \n");
}

NORVIK_ADAPTIVE_BATTERY_STATUS_RESULT Diagnostics::GetAdaptiveBatteryExtenderStatus() const
{
    return FindChoice(*this, "Adaptive Battery Extender Status", kStatusPatterns, "Adaptive Battery Extender Status: ",
                      "GetAdaptiveBatteryExtenderStatus not found. \n");
}

NORVIK_ADAPTIVE_BATTERY_RESULT Diagnostics::GetAdaptiveBatteryOptimizer() const
{
    return FindChoice(*this, "Adaptive Battery Optimizer", kEnablePatterns, "Adaptive Battery Optimizer: ",
                      "GetAdaptiveBatteryOptimizer not found. \n");
}

NORVIK_ADAPTIVE_BATTERY_RESULT Diagnostics::GetAdaptiveBatteryExtender() const
{
    return FindChoice(*this, "Adaptive Battery Extender", kEnablePatterns, "Adaptive Battery Extender: ",
                      "GetAdaptiveBatteryExtender not found.\n");
}

// Changes no setting; it only joins two results read earlier into one text. Enabled with an
// activated status gives "Enabled\Activated".
std::string Diagnostics::SetAdaptiveBatteryExtenderString(NORVIK_ADAPTIVE_BATTERY_RESULT ABE,
                                                          NORVIK_ADAPTIVE_BATTERY_STATUS_RESULT ABEStatus) const
{
    // The status is not looked at when the setting itself was not found.
    if (ABE == NORVIK_ADAPTIVE_BATTERY_NOT_FOUND) {
        return "Not Supported";
    }
    // Past the check above, every value other than enabled reads as disabled. Likewise every
    // status other than activated, a status that was not found included, reads as "Not Activated".
    const std::string state = ABE == NORVIK_ADAPTIVE_BATTERY_ENABLED ? "Enabled\\" : "Disabled\\";
    return state + (ABEStatus == NORVIK_ADAPTIVE_BATTERY_STATUS_ACTIVATED ? "Activated" : "Not Activated");
}

// Answers the percentage marked as current, or -1 when none of the three is marked or the read
// fails. From "100,*80,50" the search for "*100" fails and "*80" matches, so the answer is 80.
std::int32_t Diagnostics::GetBatteryCareFunction() const
{
    constexpr std::int32_t choices[] = {100, 80, 50};
    try {
        for (const auto& text : SettingTexts(*this, "Battery Care Function")) {
            for (const std::int32_t choice : choices) {
                if (Contains(text, "*" + std::to_string(choice))) {
                    BatteryTestWriteLog("Battery Care Function section was set to " + std::to_string(choice) +
                                        ".\n");
                    return choice;
                }
            }
        }
    } catch (...) {
        Platform::LogCaughtException("Battery test: the battery care function");
        BatteryTestWriteLog("GetBatteryCareFunction not found. \n");
    }
    return -1;
}

// Answers false for a battery whose flag is not in the texts and for a failed read, so false alone
// does not prove that a flag was read.
bool Diagnostics::GetBatteryLowTemp(std::uint8_t BatteryIndex) const
{
    bool lowTemperature = false;
    try {
        // Tokens alternate label and flag: the 2nd, 4th, ... are batteries 0, 1, ...,
        // counted on across the texts.
        std::size_t token = 0;
        // The token count is declared outside this loop, so a label and its flag may even lie in
        // different texts.
        for (const auto& text : SettingTexts(*this, "Batt_LTemp")) {
            for (const auto part : Helper::Detail::Split(text, ' ')) {
                ++token;
                // The parity test comes first, so the token is at least 2 when 1 is subtracted and
                // the unsigned value cannot wrap. For battery 1 the fourth token matches: 4 / 2 -
                // 1 = 1.
                if (token % 2 == 0 && token / 2 - 1 == BatteryIndex) {
                    // A flag counts as set unless it contains "00": "01" gives true, "00" gives
                    // false. The break leaves only the inner loop, but the count never falls, so
                    // no later token can match again.
                    lowTemperature = !Contains(part, "00");
                    break;
                }
            }
        }
    } catch (...) {
        Platform::LogCaughtException("Battery test: the low temperature flags");
        BatteryTestWriteLog("GetBatteryLowTemp not found.\n");
    }
    return lowTemperature;
}

// Gives two answers: the enum for the known choices, and through the parameter the current choice
// in the firmware's own spelling. The parameter keeps the caller's text when no choice is starred
// or the read fails.
NORVIK_BAT_HEALTH_MAN_OPTIONS Diagnostics::GetBatteryHealthManager(std::string& BatteryHealthManagerSelect) const
{
    // These must stay lower case, as they are compared with a lowered copy of the text. The first
    // match in list order wins.
    constexpr Pattern<NORVIK_BAT_HEALTH_MAN_OPTIONS> patterns[] = {
        {"*maximize my battery health", NORVIK_BAT_HEALTH_MAN_OPTIONS_BAT_MAX_HEALTH},
        {"*maximize battery health", NORVIK_BAT_HEALTH_MAN_OPTIONS_BAT_MAX_HEALTH},
        {"*maximize battery health management", NORVIK_BAT_HEALTH_MAN_OPTIONS_BAT_MAX_HEALTH},
        {"*let norvik manage my battery charging", NORVIK_BAT_HEALTH_MAN_OPTIONS_BAT_NORVIK_MAN},
        {"*let norvik manage my battery health", NORVIK_BAT_HEALTH_MAN_OPTIONS_BAT_NORVIK_MAN},
        {"*maximize my battery duration", NORVIK_BAT_HEALTH_MAN_OPTIONS_BAT_MAX_DUR},
        {"*minimize battery health management", NORVIK_BAT_HEALTH_MAN_OPTIONS_BAT_MINIMIZE_BATT_HEALTH},
    };
    try {
        const auto texts = SettingTexts(*this, "Battery Health Manager");
        for (std::size_t n = 0; n < texts.size(); ++n) {
            const std::string& text = texts[n];
            BatteryTestWriteLog("Count: " + std::to_string(n) + " BHM Entry: " + text + "\n");
            for (const auto choice : Helper::Detail::Split(text, ',')) {
                if (Contains(choice, "*")) {
                    // Drops the first character, the star of the current choice. From "Minimize
                    // Battery Health Management,*Maximize My Battery Duration" the caller gets
                    // "Maximize My Battery Duration", and the patterns below give the
                    // maximum-duration option.
                    BatteryHealthManagerSelect = std::string(choice.substr(1));
                }
            }
            BatteryTestWriteLog("Battery Health Manager section was set to " + BatteryHealthManagerSelect + "\n");
            const std::string lower = Platform::ToLowerAscii(text);
            for (const auto& pattern : patterns) {
                if (Contains(lower, pattern.text)) {
                    return pattern.result;
                }
            }
        }
    } catch (...) {
        Platform::LogCaughtException("Battery test: the battery health manager");
        BatteryTestWriteLog("GetBatteryHealthManager not found. \n");
    }
    return NORVIK_BAT_HEALTH_MAN_OPTIONS_BAT_UNKNOWN;
}

// Counts the device entries Windows lists for batteries, whereas GetBatteriesDetectedAsync asks
// the platform's battery devices; the two numbers need not agree.
std::uint32_t Diagnostics::GetSupportedBatteryCount() const
{
    std::uint32_t count = 0;
    try {
        // No filter is given, so the ids of all plug and play devices are read and sorted out
        // here. A null id among them fails the read before the loop starts, and the count stays 0.
        const auto ids = Detail::RunOnWorkerAndWait(
            [this] { return GetWMIPropertyValue("DeviceId", "Win32_PnPEntity", "root\\CIMV2", std::nullopt); });
        for (const auto& id : ids) {
            // The ACPI control-method battery.
            if (Contains(id, "PNP0C0A")) {
                BatteryTestWriteLog("Found WMI Entry: " + id + "\n");
                ++count;
            }
        }
    } catch (...) {
        Platform::LogCaughtException("Battery test: the supported battery count");
        BatteryTestWriteLog("GetSupportedBatteryCount() threw an exception \n");
    }
    return count;
}

// Unlike the readers above it neither waits nor catches: the caller awaits the task and meets its
// failure there.
Platform::Task<std::int32_t> Diagnostics::GetBatteriesDetectedAsync() const
{
    return CountBatteryDevices();
}

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Commands
