// KREL diagnostics commands: the warranty date the firmware stores, the
// disposal that closes the service clients' shared connection, and the battery
// health test with its log, charge-control commands and platform queries
// (implemented in batterytest/).
//
// The warranty commands catch every failure and answer false. The first of
// them learns how the firmware stores the year (two or four digits) and keeps
// that for the process.
//
// Battery test: GetBatteryTest never throws; any failure of a step logs
// "Exception thrown for GetBatteryTest() function. \n" and answers false.
// Runs never overlap: a second run waits for the first. The charge-control
// commands and the log writer let failures reach their caller; the platform
// queries catch their own, log a line and answer what they had, except
// GetBatteriesDetectedAsync, whose task faults.
//
// The SMBIOS facts (SystemID, BiosVersion, FamilyID, ProductName, FamilyType)
// are refreshed at the start of every battery test run.
#pragma once

#include "Norvik.Zodado.Client/batterytest/BatteryTestRecords.h"
#include "Norvik.Zodado.Client/batterytest/PlatformFactTypes.h"
#include "Platform/async/Task.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Commands {

class Diagnostics {
public:
    // SMBIOS product families of Norvik's platforms.
    static constexpr std::string_view NORVIK_SMBIOS_FAMILY_BUSINESS_NB = "6F1D_BSNBK1";
    static constexpr std::string_view NORVIK_SMBIOS_FAMILY_CONSUMER_NB = "6F1D_CSNBK1";
    static constexpr std::string_view NORVIK_SMBIOS_FAMILY_CONSUMER_X_NB = "6F1D_CXNBK1";
    static constexpr std::string_view NORVIK_SMBIOS_FAMILY_CONSUMER_GAMING_NB = "6F1D_CGNBK1";
    static constexpr std::string_view NORVIK_SMBIOS_FAMILY_CONSUMER_PREMIUM_NB = "6F1D_CPNBK1";
    static constexpr std::string_view NORVIK_SMBIOS_FAMILY_PREMIUM_CNB = "6F1D_PRCNB1";
    static constexpr std::string_view NORVIK_SMBIOS_FAMILY_BUSINESS_PC = "6F1D_BSPCD1";
    static constexpr std::string_view NORVIK_SMBIOS_FAMILY_CONSUMER_PC = "6F1D_CSPCD1";
    static constexpr std::string_view NORVIK_SMBIOS_FAMILY_CONSUMER_PC_1C17 = "6F1D_1C17PC";
    static constexpr std::string_view NORVIK_SMBIOS_FAMILY_CONSUMER_GAMING_PC = "6F1D_CGPCD1";
    static constexpr std::string_view NORVIK_SMBIOS_FAMILY_WORKSTATION = "6F1D_WKSTN1";
    static constexpr std::string_view NORVIK_SMBIOS_FAMILY_CONSUMER_GS = "6F1D_CSGSV1";
    static constexpr std::string_view NORVIK_SMBIOS_FAMILY_RPOS = "6F1D_RPOSM1";
    static constexpr std::string_view NORVIK_SMBIOS_FAMILY_MOBILITY = "6F1D_MOBLT1";
    static constexpr std::string_view NORVIK_SMBIOS_FAMILY_THINCLIENT = "6F1D_THNCL1";
    static constexpr std::string_view NORVIK_SMBIOS_FAMILY_MOBILE_THINCLIENT = "6F1D_MTHCL1";
    static constexpr std::string_view NORVIK_SMBIOS_FAMILY_TABLET = "6F1D_TABLT1";
    static constexpr std::string_view NORVIK_SMBIOS_FAMILY_OSTREK = "6F1D_OSTRK1";
    static constexpr std::string_view NORVIK_SMBIOS_FAMILY_JUVRIK = "6F1D_JUVRK1";
    static constexpr std::string_view NORVIK_SMBIOS_FAMILY_CONSUMER_CHROMEBOOK = "CRB";
    static constexpr std::string_view NORVIK_SMBIOS_FAMILY_MOBILE_RPOS = "6F1D_MRPOS1";

    // System board ids of the Wendrel platforms.
    static constexpr std::array<std::string_view, 3> WendrelSystemIds = {"8A3C", "8A3D", "8B1F"};
    // Label texts of battery packs not made for Norvik; each fits the 14 characters a
    // battery document carries, so a label read from the firmware can hold one.
    static constexpr std::array<std::string_view, 2> NonNorvikCTLabels = {"CTNX-GEN-01", "CTNX-RPL-02"};

    // Field offsets of the string numbers read from SMBIOS types 0, 1 and 2.
    static constexpr std::int32_t TYPE_2_BIOS_VERSION_INDEX = 5;
    static constexpr std::int32_t TYPE_2_PRODUCT_NAME_INDEX = 5;
    static constexpr std::int32_t TYPE_2_FAMILY_NAME_INDEX = 26;

    // "N/A" until the battery test fills them from SMBIOS.
    static inline std::string SystemID = "N/A";
    static inline std::string BiosVersion = "N/A";
    static inline std::string FamilyID = "N/A";
    static inline std::string ProductName = "N/A";
    static inline Helper::NORVIK_SMBIOS_FAMILY FamilyType = Helper::NORVIK_FAMILY_UNKNOWN;

    Diagnostics() = default;

    // The date in the current culture's short date form.
    bool GetWarranty(std::string& szWarranty) const;
    // A text that is no valid date for the firmware's year form sends nothing.
    bool SetWarranty(std::string_view szWarranty) const;

    // Closes the shared connection of every client of "NorvikSysInfoRpcEndpoint";
    // the next request of any of them opens it again.
    void Dispose() const;

    // --- Battery test ---
    // True when the run reached a verdict. The records are filled as far as the
    // run got; fields it did not reach keep what the caller put there.
    bool GetBatteryTest(std::uint8_t byteBatteryIndex, Helper::NorvikBatteryResults& BatteryResults,
                        Helper::NorvikBatteryProperties& BatteryProperties,
                        Helper::NorvikBatteryVariables& BatteryVariables, bool shouldWait) const;
    // The same run on a worker of the task pool; the task completes when the run
    // has ended, with `records` filled as far as it got.
    Platform::Task<Helper::BatteryTestOutcome> GetBatteryTestAsync(std::uint8_t byteBatteryIndex, bool shouldWait,
                                                                   Helper::BatteryTestOutcome records = {}) const;

    // One entry of the battery test log; true, or the append's failure.
    bool BatteryTestWriteLog(std::string_view Message) const;
    Platform::Task<void> WriteLog(std::string Message) const;

    // --- Battery charge control (the control word and its override) ---
    bool GetBatteryChargeControl(std::uint64_t& ulBatteryChargeControl) const;
    bool GetBatteryChargeControlOverride(std::uint64_t& ulBatteryChargeControlOverride) const;
    bool SetBatteryChargeControl(std::uint64_t ulBatteryChargeControl) const;
    bool SetBatteryChargeControlOverride(std::uint64_t ulBatteryChargeControlOverride) const;

    // --- Platform queries of the battery test ---
    // The values of one WMI property over the instances the filter selects.
    Platform::Task<std::vector<std::string>> GetWMIPropertyValue(std::string property, std::string wmiClass,
                                                                 std::string wmiNamespace,
                                                                 std::optional<std::string> filter) const;
    Helper::NORVIK_ADAPTIVE_BATTERY_STATUS_RESULT GetAdaptiveBatteryOptimizerStatus() const;
    Helper::NORVIK_ADAPTIVE_BATTERY_STATUS_RESULT GetAdaptiveBatteryExtenderStatus() const;
    Helper::NORVIK_ADAPTIVE_BATTERY_RESULT GetAdaptiveBatteryOptimizer() const;
    Helper::NORVIK_ADAPTIVE_BATTERY_RESULT GetAdaptiveBatteryExtender() const;
    std::string SetAdaptiveBatteryExtenderString(Helper::NORVIK_ADAPTIVE_BATTERY_RESULT ABE,
                                                 Helper::NORVIK_ADAPTIVE_BATTERY_STATUS_RESULT ABEStatus) const;
    bool GetBatteryLowTemp(std::uint8_t BatteryIndex) const;
    // 100, 80, 50, or -1 when none is chosen.
    std::int32_t GetBatteryCareFunction() const;
    // `BatteryHealthManagerSelect` becomes the chosen text when one is starred.
    Helper::NORVIK_BAT_HEALTH_MAN_OPTIONS GetBatteryHealthManager(std::string& BatteryHealthManagerSelect) const;
    std::uint32_t GetSupportedBatteryCount() const;
    Platform::Task<std::int32_t> GetBatteriesDetectedAsync() const;

    void GetSMBIOSInformation() const;
    Platform::Task<std::string> GetSystemID() const;
    Platform::Task<std::string> GetBIOSVersion() const;
    Platform::Task<std::string> GetProductName() const;
    Platform::Task<std::string> GetFamilyID() const;
    Helper::NORVIK_SMBIOS_FAMILY GetFamilyType(std::string_view familyId) const;
    void LogFamilyNameString(Helper::NORVIK_SMBIOS_FAMILY familyType) const;

    // Whether now lies inside today's peak-shift window.
    bool IfInPeakshift() const;
    bool IsWendrelCPC(std::string_view systemId) const;
    // 1 for a pack not made for Norvik, else 0; no label at all throws.
    std::int32_t NonNorvikBatteryDetection(const std::optional<std::string>& BatteryCTLabel) const;
    void DumpStatusWordToLog(std::uint16_t statusWord) const;
};

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Commands
