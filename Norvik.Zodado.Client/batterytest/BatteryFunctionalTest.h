// The verdicts of the battery test: one set of readings and a handful of
// condition flags give a verdict code and one log line that explains it.
//
// The functional test and the charge test write exactly one log line per call
// (none when the charge test is not asked for); a failing log append throws.
// BatteryChargeState writes nothing. No state is kept between calls.
#pragma once

#include "Norvik.Zodado.Client/batterytest/BatteryInfo.h"

#include <cstdint>
#include <optional>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper {

class BatteryFunctionalTest {
public:
    // High nibble: 0x0_ usable, 0x2_ calibrate, 0x3_ weak, 0x4_ hardware fault,
    // 0x6_ no battery, 0x7_ very weak, 0x9_ data or system failure.
    enum BatteryTestResults : std::uint32_t {
        BATT_TEST_OK = 0,
        BATT_TEST_OK_NO_AC = 1,
        BATT_TEST_OK_MULTI_BATTERY = 2,
        BATT_TEST_OK_TEMP = 3,
        BATT_TEST_OK_DEEP_DISCHARGE = 4,
        BATT_TEST_OK_LOW_AMBIENT_TEMP = 5,
        BATT_TEST_CALIBRATE = 32,
        BATT_TEST_CALIBRATE_NO_AC = 33,
        BATT_TEST_CALIBRATE_MULTI_BATTERY = 34,
        BATT_TEST_CALIBRATE_TEMP = 35,
        BATT_TEST_CALIBRATE_DEEP_DISCHARGE = 36,
        BATT_TEST_WEAK = 48,
        BATT_TEST_WEAK_NO_AC = 49,
        BATT_TEST_WEAK_MULTI_BATTERY = 50,
        BATT_TEST_WEAK_TEMP = 51,
        BATT_TEST_WEAK_DEEP_DISCHARGE = 52,
        BATT_TEST_BAD_CELL = 64,
        BATT_TEST_TEMPERATURE_ALARM = 65,
        BATT_TEST_BLOWN_FUSE = 66,
        BATT_TEST_OVER_CHARGE_ALARM = 67,
        BATT_TEST_BAD_DESIGN_VOLTAGE = 68,
        BATT_TEST_NOT_CHARGING = 69,
        BATT_TEST_VOLTAGE_OUT_OF_SPEC = 70,
        BATT_TEST_CORRUPT_CAPACITY = 71,
        BATT_TEST_TRICKLE_OVERCHARGE = 72,
        BATT_TEST_LOW_VOLTAGE_DISABLE = 73,
        BATT_TEST_NO_BATTERY = 96,
        BATT_TEST_VERY_WEAK = 112,
        BATT_TEST_VERY_WEAK_NO_AC = 113,
        BATT_TEST_VERY_WEAK_MULTI_BATTERY = 114,
        BATT_TEST_VERY_WEAK_TEMP = 115,
        BATT_TEST_VERY_WEAK_DEEP_DISCHARGE = 116,
        BATT_TEST_BATTERY_INVALID_DATA_RETURNED = 144,
        BATT_TEST_BATTERY_COMM_FAILURE = 145,
        BATT_TEST_BATTERY_BUSY = 146,
        BATT_TEST_SOFTWARE_ERROR = 147,
        BATT_TEST_BIOS_CHARGE_ERROR = 149,
    };
    // Outside the codes: the test was not run.
    static constexpr std::uint16_t NotRun = 255;

    // Battery-status bits of the smart battery data.
    static constexpr std::uint16_t BATT_STATUS_OVER_CHARGED_ALARM = 0x8000;
    static constexpr std::uint16_t BATT_STATUS_TERMINATE_CHARGE_ALARM = 0x4000;
    static constexpr std::uint16_t BATT_STATUS_RESERVED_1 = 0x2000;
    static constexpr std::uint16_t BATT_STATUS_OVER_TEMP_ALARM = 0x1000;
    static constexpr std::uint16_t BATT_STATUS_TERMINATE_DISCHARGE_ALARM = 0x0800;
    static constexpr std::uint16_t BATT_STATUS_RESERVED_2 = 0x0400;
    static constexpr std::uint16_t BATT_STATUS_REMAINING_CAPACITY_ALARM = 0x0200;
    static constexpr std::uint16_t BATT_STATUS_REMAINING_TIME_ALARM = 0x0100;
    static constexpr std::uint16_t BATT_STATUS_INITIALIZED = 0x0080;
    static constexpr std::uint16_t BATT_STATUS_DISCHARGING = 0x0040;
    static constexpr std::uint16_t BATT_STATUS_FULLY_CHARGED = 0x0020;
    static constexpr std::uint16_t BATT_STATUS_FULLY_DISCHARGED = 0x0010;
    static constexpr std::uint16_t BATT_STATUS_CHARGING_FUSE = 0x4020;

    // `ChargeCapacity`: full charge in percent of design (0..100); `ChargeTest`
    // selects the charging checks; `BatteryCount`: batteries detected.
    std::uint16_t NorvikBatteryFunctionalTestLogic(BatteryInfo BatteryData, bool ACPowerOn,
                                                   std::uint16_t ChargeCapacity, bool ChargeTest, bool BatteryCharge,
                                                   bool TempCharge, bool DeepDischarge, bool LowVoltageDisable,
                                                   bool BatteryLowTemp, std::uint16_t BatteryCount) const;
    // NotRun, without a log line, when `ChargeTest` is clear.
    std::uint16_t NorvikBatteryChargeTestLogic(BatteryInfo BatteryData, bool ChargeTest) const;
    // 0 within limits, 70 above the voltage ceiling, 72 trickle current too high.
    std::uint16_t BatteryChargeState(std::uint16_t DesignVoltage, std::uint16_t Voltage, std::uint16_t Current) const;

private:
    // The verdict of the first charging check that decides, with its log line.
    std::optional<std::uint16_t> ChargingChecks(const BatteryInfo& battery) const;
};

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper
