// Typed operations over the settings access for the view models: one request
// per call, the reply kept in a property (documents parsed into records).
//
// Road: read from CommonViewModel::IsBraxisAccess when an operation starts.
// "In process only" operations do nothing on the app-service road.
// Parsing: document replies are parsed only while the validation status
// (read after the reply) is 0 or 6 (battery information: 0, 4 or 6).
// Errors, per operation: "status 10" operations set the validation status to
// 10 and end normally; "swallowed" ones end normally with nothing more
// stored; SetBatteryChargeControl and SetDeviceMode fail their task, and
// SetBatteryChargeControl also fails with SettingRefused when the firmware
// did not take the value (its reply, the value read back, is another).
//
// An accessor owned by a shared_ptr stays alive until its operations end.
#pragma once

#include "Norvik.AmporaClientLibrary/Helpers/XmlHelper.h"
#include "Norvik.Zodado.Client/batterytest/BatteryTestRecords.h"
#include "Platform/async/Task.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Norvik::AmporaClientLibrary::KRELAccess {

// A write the firmware answered without taking it.
class SettingRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PowerAccesser : public std::enable_shared_from_this<PowerAccesser> {
public:
    PowerAccesser();

    // --- Properties ---
    std::optional<Helpers::PowerControl::GetPeakShiftTimesOutput> GetPeakValue;
    std::optional<Helpers::PowerControlICS::GetIntelligentChargeSchedulerOutput> GetICSValue;
    std::optional<Helpers::PowerControl::GetPeakShiftTimesOutputKrel> GetPeakValueKrel;
    std::optional<Helpers::PowerControl::GetBatteryInfoOutputBraxis> GetBatteryInfoOutput;
    std::optional<Helpers::PowerControl::BatteryStatusXmlKrel::GetBatteryInfoTimesOutputKrel> GetBatteryInfoValueKrel;
    Helpers::PowerControl::SetPeakShiftTimesInput SetPeakValue;
    Helpers::PowerControlICS::SetIntelligentSchedulerTimesInput SetICSValue;
    Helpers::PowerControlICS::SetIntelligentHibernateTimesInput SetIHSValue;
    std::string GetBatterydata;
    // The health manager's value per road; absent until a read answered,
    // while an empty reply is a value like any other.
    std::optional<std::string> BatteryControlValue;
    std::string DeviceModeValue;
    std::string SetDeviceModeValue;
    std::optional<std::string> BatteryControlValueKREL;
    std::string SetBatteryControlValue;
    std::string BatteryInfoxml;
    std::string BatteryChemistryBraxis;
    std::optional<Helpers::PowerControlICS::GetIntelligentHibernateTimesOutput> GetIHSValue;
    std::string IHSValue;
    // Wording generation of the battery health manager's values: 0 unknown, 1-3.
    std::int32_t biosType = 0;
    // The battery health manager's possible values as the firmware offers them.
    std::vector<std::string> BHMPossibleValues;

    // --- Documents (both roads; status 10) ---
    Platform::Task<void> GetPowerValue();
    Platform::Task<void> SetPowerValue();
    Platform::Task<void> SetIntelligentSchedulerValue();
    Platform::Task<void> SetIntelligentHibernateTimesValue();
    Platform::Task<void> GetBatteryInfoValue();

    // --- Battery health manager (both roads) ---
    Platform::Task<void> GetBatteryChargeControlDetails();
    Platform::Task<void> SetBatteryChargeControl(std::string value);

    // --- In process only ---
    Platform::Task<void> SetDeviceMode(std::string value);
    Platform::Task<void> GetCurrentDeviceMode();
    Platform::Task<void> GetBatteryChemistry();
    Platform::Task<void> GetIHSValues();
    Platform::Task<void> GetICSPlatformCheck();
    Platform::Task<void> GetIHSPlatformCheck();
    // True for the board id "7D4B" exactly.
    Platform::Task<bool> GetSystemBoardId();
    // True for "true" in any letter case.
    Platform::Task<bool> GetSystemControlFeatureByteSupport();

    // --- Battery test (in process only; every error absorbed) ---
    bool BatteryTestResult = false;
    std::int32_t BatteryHealthStatus = 0;
    Zodado::Client::SDKs::KrelSDK::Helper::NorvikBatteryResults BatteryResults;
    Zodado::Client::SDKs::KrelSDK::Helper::NorvikBatteryProperties BatteryProperties;
    Zodado::Client::SDKs::KrelSDK::Helper::NorvikBatteryVariables BatteryVariables;
    // Runs the test on a worker; a false run keeps the earlier records.
    Platform::Task<void> GetBatteryTestResult();

    // --- Direct queries (blocking) ---
    void BiosBHMPossibleValues();
    bool GetPlatformNameOfDevice();
    // GetPlatformNameOfDevice, asked once per accessor.
    bool ModelNameValue();

private:
    std::shared_ptr<PowerAccesser> KeepAlive();

    bool modelNameValueCached_ = false;
    bool modelNameValue_ = false;
};

} // namespace Norvik::AmporaClientLibrary::KRELAccess
