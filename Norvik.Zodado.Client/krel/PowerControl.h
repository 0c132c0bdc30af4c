// The KREL command class for the firmware's power features: peak shift, the
// intelligent charge and hibernate schedules, charging and battery information,
// device mode, the battery switch threshold, the support flags, the named BIOS
// settings (battery health manager, fast charge, power control, setup password,
// board id, feature byte) and the mobile-workstation query.
//
// Every command blocks its caller while a worker of the task pool runs one
// request, and answers with a boolean: false when the firmware refused (a
// "returnCode" other than 0, a setting status other than 0). Failures of the
// service or its clients are NOT caught: they reach the caller as the client's
// exception (ZirClientException, or std::out_of_range for short data). Only
// IsCustomCapabilityAvailable, GetSystemControlSupport and IsWorkStationPlatform
// catch everything and answer false; ProbeCustomCapability answers false only
// for a refused caller.
//
// In/out arguments are overwritten only where a command says so.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Commands {

class PowerControl {
public:
    enum class SystemControlSupport : std::int32_t {
        NOT_SUPPORTED = 0,
        V1_SUPPORTED = 1,
        V2_SUPPORTED = 2,
    };

    static constexpr std::string_view szKelmivoNameSpace = "ROOT\\Norvik\\Kelmivo";
    static constexpr std::string_view szBIOSEnumerationWmiClass = "NorvikBIOS_BIOSEnumeration";
    static constexpr std::string_view szBIOSPasswordWmiClass = "NorvikBIOS_BIOSPassword";
    static constexpr std::string_view szBIOSStringWmiClass = "NorvikBIOS_BIOSString";
    static constexpr std::string_view szCurrentValueProperty = "CurrentValue";
    static constexpr std::string_view szIsSetProprty = "IsSet";

    PowerControl() = default;

    // --- Schedules and charging information (KREL documents) ---
    // Reads fill the text with the converter's document; true when the firmware
    // answered 0 and the conversion succeeded.
    bool GetPeakShift(std::string& szPeakShiftInfo) const;
    bool GetIntelligentChargeScheduler(std::string& szIntelligentChargeSchedulerInfo) const;
    bool GetIntelligentHibernateTimes(std::string& szIntelligentHibernateTimes) const;
    bool GetBatteryChargeInfo(std::string& szChargeInfo) const;
    bool GetBatteryInfo(std::int32_t nBatteryNumber, std::string& szBatteryInfo) const;
    // Writes convert the request document first; a document that does not
    // convert sends nothing and gives false, so the firmware keeps its schedule.
    bool SetPeakShift(std::string_view szPeakShiftInfo) const;
    bool SetIntelligentChargeScheduler(std::string_view szIntelligentChargeSchedulerInfo) const;
    bool SetIntelligentHibernateTimes(std::string_view szIntelligentHibernateTimes) const;
    bool SetBatteryChargeInfo(std::string_view szChargeInfo) const;

    // --- Device mode and switch threshold (low byte sent, no range check) ---
    bool GetDeviceMode(std::string& szDeviceMode) const;
    bool SetDeviceMode(std::int32_t szDeviceMode) const;
    bool GetBatterySwitchThreshold(std::int32_t& nTheadshold) const;
    bool SetBatterySwitchThreshold(std::int32_t nTheadshold) const;

    // --- Feature flags of the BIOS features reply ---
    // Sets the flag only when the bit is 1; callers pass false.
    bool GetPowerControl2Supported(bool& bIsPowerControl2Supported) const;
    bool GetKOVAICSSupport(bool& szKOVAICSSupport) const;
    bool GetKOVASystemControlSupport(bool& szKOVASystemControlSupport) const;
    bool GetKOVAIHSSupport(bool& szKOVAIHSSupport) const;
    // Whether this process may reach the system service in process: true when
    // the service answered at all, whatever the firmware's code; false when the
    // service refused the caller (access denied: the package lacks the
    // capability). Any other failure of the probe (the service away for a
    // moment, a failing command) is not an answer and reaches the caller.
    // Not cached.
    bool ProbeCustomCapability() const;
    // ProbeCustomCapability with every failure answered false. Never throws.
    bool IsCustomCapabilityAvailable() const;

    // --- Named BIOS settings and platform queries ---
    bool GetBatteryChargeControl(std::string& szBattaryChargeControl) const;
    // The text goes to the firmware unchanged. An empty text is refused by the
    // WMI client before anything is sent (a ZirClientException).
    bool SetBatteryChargeControl(std::string_view szBattaryChargeControl) const;
    bool GetFastCharge(bool& bIsEnabled) const;
    bool SetFastCharge(bool bIsEnabled) const;
    bool GetPowerControlEnabled(bool& bIsPowerControlEnabled) const;
    bool GetPasswordEnabled(bool& bIsPasswordEnabled) const;
    // The text becomes the board id read, the flag whether it is not "Empty".
    bool GetSystemBoardId(bool& szsystemBoardIdPresent, std::string& systemBoardId) const;
    // The flag is set when the feature byte holds the code "r4" at an even position.
    bool GetKOVASystemControlFeatureByteSupport(bool& szKOVAFeatureByteSupport, std::string& featureByte) const;
    // The level from the feature byte's codes ("r4" V1, "rP" V2, the last wins); false on any failure.
    bool GetSystemControlSupport(SystemControlSupport& nSystemControlSupport) const;
    // True and the flag set when the product name names a mobile workstation; false otherwise.
    bool IsWorkStationPlatform(bool& isWorkStationSupport) const;
};

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Commands
