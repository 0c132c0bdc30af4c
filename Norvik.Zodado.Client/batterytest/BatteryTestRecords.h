// The battery test's records: the three it hands to its caller (verdicts,
// readings of the second pass, diagnostic variables) and the working record of
// one run that the parsers and decoders fill.
#pragma once

#include <cstdint>
#include <string>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper {

struct NorvikBatteryResults {
    std::int32_t deviceInstance = 0;
    std::int32_t uiOverallTestResult = 0;
    std::int32_t uiLogicTestResult = 0;
    std::int32_t uiChargeTestResult = 0; // 255 when no charge test ran
};

// Units of the smart battery data: mV, mA, mAh, degrees Celsius, percent.
struct NorvikBatteryProperties {
    std::uint16_t DesignCapacity = 0;
    std::uint16_t FullChargeCapacity = 0;
    std::uint16_t RemainingCapacity = 0;
    std::uint16_t MaxError = 0;
    std::uint16_t CycleCount = 0;
    std::uint16_t Temperature = 0;
    std::uint16_t Voltage = 0;
    std::uint16_t Current = 0;
    std::uint16_t DesignVoltage = 0;
    std::uint16_t StatusWord = 0;
    std::uint16_t CellVoltage1 = 0;
    std::uint16_t CellVoltage2 = 0;
    std::uint16_t CellVoltage3 = 0;
    std::uint16_t CellVoltage4 = 0;
    std::string Manufacturer;
    std::string SerialNumber;
    std::string CTLabel;
};

struct NorvikBatteryVariables {
    std::int32_t BatteryIndex = 0;
    std::uint16_t WarrantyLength = 0;
    std::uint16_t CalibrationType = 0;
    std::uint32_t SystemBatterySupport = 0;
    std::uint16_t BatteryCount = 0;
    std::int32_t ChargeControlSupported = 0;
    bool ACPowerOn = false;
    bool ChargeTempOk = false;
    bool ChargeTest = false;
    std::uint16_t ChargeCapacity = 0; // percent of the design capacity, at most 100
    bool TempAlarm = false;
    bool DeepDischarge = false;
    bool FullCharge = false;
    bool FullChargeStatus = false;
    bool ACAdapterOK = false;
    bool BatteryCharge = false;
    std::uint16_t DesignCycleCount = 0;
    bool LowVoltageDisable = false;
    std::string AdaptiveBatteryOptimizer;
    bool Batt_LTemp = false;
    std::int32_t NonNorvikBatteryDetection = 0;
    std::int32_t RecalledBatteryDetection = 0;
    std::int32_t BatteryHealthManagerSetting = 0;
    std::int32_t BatteryCareFunctionSetting = 0; // 100, 80, 50 or -1
    std::string BatteryHealthManagerStr;
};

struct BatteryData {
    bool Present = false;
    std::uint16_t WarrantyLength = 0;
    std::uint16_t CalibrationType = 0;
    bool ChargeTempOk = false;
    bool ChargeTest = false;
    std::uint16_t ChargeCapacity = 0;
    bool TempAlarm = false;
    bool DeepDischarge = false;
    bool FullCharge = false;
    bool FullChargeStatus = false;
    bool BatteryCharge = false;
    std::uint16_t DesignCycleCount = 0;
    bool LowVoltageDisable = false;
    std::string Manufacturer;
    std::string SerialNumber;
    std::string CTLabel;
    std::uint16_t RemainingCapacity = 0;
    std::int32_t TestResult = 0;
};

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper {

// What one run of the battery test hands back: whether it reached a verdict,
// and the three records as far as it filled them.
struct BatteryTestOutcome {
    bool Completed = false;
    NorvikBatteryResults BatteryResults;
    NorvikBatteryProperties BatteryProperties;
    NorvikBatteryVariables BatteryVariables;
};

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper
