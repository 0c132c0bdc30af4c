// Power-control commands built on named BIOS settings, WMI property reads and SMBIOS.
#include "Norvik.Zodado.Client/krel/PowerControl.h"

#include "Norvik.Zodado.Client/krel/CommandVocabulary.h"
#include "Norvik.Zodado.Client/krel/WorkerWait.h"
#include "Norvik.Zodado.Client/smbios/SMBiosHelper.h"
#include "Norvik.Zodado.Client/wmi/WMIHelper.h"
#include "Platform/core/Text.h"

#include <optional>
#include <stdexcept>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Commands {

using Helper::Detail::RunOnWorkerAndWait;
using WMISDK::WMIHelper;

namespace {

// Names are matched as text, both in the WMI filter and in writes, so a change in spelling selects
// another setting or none.
constexpr std::string_view BatteryHealthManagerSetting = "Battery Health Manager";
constexpr std::string_view FastChargeSetting = "Fast Charge";
constexpr std::string_view PowerControlSetting = "Power Control";
constexpr std::string_view SetupPasswordSetting = "Setup Password";
constexpr std::string_view SystemBoardIdSetting = "System Board ID";
constexpr std::string_view FeatureByteSetting = "Feature Byte";
constexpr std::string_view StringValueProperty = "Value";
constexpr std::string_view EnableValue = "Enable";
constexpr std::string_view DisableValue = "Disable";
// Serves both as the placeholder set before a read and as the text that marks a board ID as not
// present.
constexpr std::string_view EmptyText = "Empty";

// Name="<setting>": selects the one instance of the setting.
std::string FilterFor(std::string_view setting)
{
    // The name goes in unescaped, for example Name="Fast Charge", so a setting name must not
    // contain a quote or a backslash.
    return "Name=\"" + std::string(setting) + "\"";
}

// T decides how an absent value appears: with std::optional the caller can tell it from an empty
// text. The calling thread blocks, and a failed request is rethrown here.
template <class T>
T ReadProperty(std::string_view property, std::string_view wmiClass, std::string_view setting)
{
    // The captures own copies of the text, so the request on the worker does not depend on the
    // views passed in.
    return RunOnWorkerAndWait([property = std::string(property), wmiClass = std::string(wmiClass),
                               filter = FilterFor(setting)] {
        return WMIHelper::GetWmiPropertyValueAsync<T>(property, wmiClass, filter,
                                                      std::string(PowerControl::szKelmivoNameSpace));
    });
}

// An absent value reads as no text.
std::string ReadEnumeration(std::string_view setting)
{
    // Folding absence into empty text lets the flag getters compare directly: a missing setting is
    // not "Enable" and so reads as off.
    return ReadProperty<std::optional<std::string>>(PowerControl::szCurrentValueProperty,
                                                    PowerControl::szBIOSEnumerationWmiClass, setting)
        .value_or(std::string());
}

// Keeps absence apart from empty text, because the feature-byte callers treat a missing value as a
// failure.
std::optional<std::string> ReadString(std::string_view setting)
{
    return ReadProperty<std::optional<std::string>>(StringValueProperty, PowerControl::szBIOSStringWmiClass, setting);
}

// Only status 0 counts as success and other codes become false. A failed request still throws, so
// callers must expect both outcomes.
bool WriteSetting(std::string_view setting, std::string_view value)
{
    const std::int32_t status =
        RunOnWorkerAndWait([name = std::string(setting), value = std::string(value)] {
            return WMIHelper::SetBiosSettingAsync(name, value, std::string());
        });
    return status == 0;
}

// Two-character codes at even positions; a last single character is no code.
template <class Visit>
void ForEachFeatureCode(std::string_view featureByte, Visit visit)
{
    // Adding to i instead of subtracting from the size keeps an empty text from wrapping around.
    // With "r4rPx" the codes at 0 and 2 are visited; at i = 4 the test 5 < 5 ends the loop.
    for (std::size_t i = 0; i + 1 < featureByte.size(); i += 2) {
        visit(featureByte.substr(i, 2));
    }
}

} // namespace

// True means only that the read did not throw; a missing setting gives true with an empty text.
bool PowerControl::GetBatteryChargeControl(std::string& szBattaryChargeControl) const
{
    // Clearing before the read means a throwing request leaves empty text, not the caller's old
    // value.
    szBattaryChargeControl.clear();
    szBattaryChargeControl = ReadEnumeration(BatteryHealthManagerSetting);
    return true;
}

bool PowerControl::SetBatteryChargeControl(std::string_view szBattaryChargeControl) const
{
    return WriteSetting(BatteryHealthManagerSetting, szBattaryChargeControl);
}

bool PowerControl::GetFastCharge(bool& bIsEnabled) const
{
    bIsEnabled = false;
    // The comparison is exact and case-sensitive, so any text but "Enable" reads as off.
    bIsEnabled = ReadEnumeration(FastChargeSetting) == EnableValue;
    return true;
}

bool PowerControl::SetFastCharge(bool bIsEnabled) const
{
    return WriteSetting(FastChargeSetting, bIsEnabled ? EnableValue : DisableValue);
}

bool PowerControl::GetPowerControlEnabled(bool& bIsPowerControlEnabled) const
{
    bIsPowerControlEnabled = false;
    bIsPowerControlEnabled = ReadEnumeration(PowerControlSetting) == EnableValue;
    return true;
}

bool PowerControl::GetPasswordEnabled(bool& bIsPasswordEnabled) const
{
    bIsPasswordEnabled = false;
    // Read as a plain number, not an optional; any value but 0 means a password is set.
    bIsPasswordEnabled = ReadProperty<std::int32_t>(szIsSetProprty, szBIOSPasswordWmiClass, SetupPasswordSetting) != 0;
    return true;
}

bool PowerControl::GetSystemBoardId(bool& szsystemBoardIdPresent, std::string& systemBoardId) const
{
    // Both outputs get their "not present" values first, and they keep them if the read throws.
    systemBoardId = EmptyText;
    szsystemBoardIdPresent = false;
    systemBoardId = ReadString(SystemBoardIdSetting).value_or(std::string());
    szsystemBoardIdPresent = systemBoardId != EmptyText;
    return true;
}

bool PowerControl::GetKOVASystemControlFeatureByteSupport(bool& szKOVAFeatureByteSupport,
                                                          std::string& featureByte) const
{
    featureByte = EmptyText;
    szKOVAFeatureByteSupport = false;
    std::optional<std::string> value = ReadString(FeatureByteSetting);
    // No handler here: the exception reaches the caller, with the text still "Empty" and the flag
    // still false.
    if (!value) {
        throw std::invalid_argument("the feature byte has no text");
    }
    // Must come before the scan, since the codes are views into featureByte.
    featureByte = std::move(*value);
    ForEachFeatureCode(featureByte, [&](std::string_view code) {
        // Pairs are compared whole, so a match across two codes does not count: "xr4y" splits into
        // "xr" and "4y".
        if (code == "r4") {
            szKOVAFeatureByteSupport = true;
        }
    });
    return true;
}

// Uses the same feature byte as GetKOVASystemControlFeatureByteSupport, but turns a missing value
// or an exception into false.
bool PowerControl::GetSystemControlSupport(SystemControlSupport& nSystemControlSupport) const
{
    nSystemControlSupport = SystemControlSupport::NOT_SUPPORTED;
    try {
        const std::optional<std::string> featureByte = ReadString(FeatureByteSetting);
        if (!featureByte) {
            return false;
        }
        // The scan does not stop at a match, so the last matching code decides: "r4rP" ends as
        // V2_SUPPORTED.
        ForEachFeatureCode(*featureByte, [&](std::string_view code) {
            if (code == "r4") {
                nSystemControlSupport = SystemControlSupport::V1_SUPPORTED;
            } else if (code == "rP") {
                nSystemControlSupport = SystemControlSupport::V2_SUPPORTED;
            }
        });
        // True says that the feature byte was read; without either code the level stays
        // NOT_SUPPORTED.
        return true;
    } catch (...) {
        return false;
    }
}

// The flag is written only on a match, so the caller must initialise it. False covers both another
// model and a failed read.
bool PowerControl::IsWorkStationPlatform(bool& isWorkStationSupport) const
{
    try {
        const auto names = RunOnWorkerAndWait([] {
            return SmbiosSDK::SMBiosHelper::ReadString(1, static_cast<std::int32_t>(Helper::SmbiosIndex::ModelName));
        });
        // The list may be empty or its first entry absent, and both must be ruled out before the
        // dereference below.
        if (names.empty() || !names.front()) {
            return false;
        }
        // Lower-casing first makes the search independent of how the model name is capitalised.
        if (::Platform::ToLowerAscii(*names.front()).find("mobile workstation") == std::string::npos) {
            return false;
        }
        isWorkStationSupport = true;
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Commands
