/*
 * Grades one set of battery readings as a verdict code plus a log line that explains it. The
 * functional test runs its checks in a fixed order and stops at the first failure, so the order
 * decides which fault is reported when several are present. A battery that passes gets a band from
 * its calibration error and capacity, which the condition flags then shift or replace. The charge
 * test runs just the charging checks, which both tests share.
 */
#include "Norvik.Zodado.Client/batterytest/BatteryFunctionalTest.h"

#include "Norvik.Zodado.Client/batterytest/BatteryTestLog.h"

#include <algorithm>
#include <string>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper {

namespace {

using Test = BatteryFunctionalTest;

std::string N(unsigned value)
{
    return std::to_string(value);
}

// Both ends belong to the range.
bool Between(unsigned value, unsigned low, unsigned high)
{
    return value >= low && value <= high;
}

// Accepts listed values, not everything near them: 3560 and 3600 pass but 3570 does not, although
// the cell count lookup would give one cell for all three.
bool IsValidDesignVoltage(unsigned dv)
{
    if (Between(dv, 12000, 17480) || Between(dv, 10800, 11400) || Between(dv, 7200, 7600) || Between(dv, 3600, 3800)) {
        return true;
    }
    constexpr unsigned exact[] = {10680, 11550, 11580, 11640, 7120, 7700, 7720, 3560, 3850};
    return std::find(std::begin(exact), std::end(exact), dv) != std::end(exact);
}

// The cell count a design voltage stands for; 0 outside every range.
unsigned CellsForDesignVoltage(unsigned dv)
{
    if (Between(dv, 12000, 17840)) {
        return 4;
    }
    if (Between(dv, 10680, 11640)) {
        return 3;
    }
    if (Between(dv, 7120, 7720)) {
        return 2;
    }
    return Between(dv, 3560, 3850) ? 1 : 0;
}

// Both limits are in mV and are themselves still allowed: the voltage must be strictly above the
// ceiling or strictly below the floor to count.
struct ChargeLimits {
    unsigned ceiling;
    unsigned trickleFloor;
};

std::optional<ChargeLimits> LimitsFor(unsigned dv)
{
    struct Exact {
        unsigned dv;
        ChargeLimits limits;
    };
    constexpr Exact exact[] = {
        {3560, {4360, 2460}},    {3850, {4500, 2550}},    {7120, {8720, 4920}},    {7700, {9000, 5100}},
        {7720, {9000, 5100}},    {10680, {13080, 7380}},  {11550, {13500, 7650}},  {11580, {13500, 7650}},
        {11640, {13500, 7650}},  {14240, {17440, 9840}},  {15400, {18000, 10200}}, {15440, {18000, 10200}},
        {15520, {18040, 8700}},
    };
    // The exact rows must be tried before the ranges, because some of them lie inside one. 14240
    // gets a ceiling of 17440 here, while the range from 12000 to 15519 would give it 17600.
    for (const auto& row : exact) {
        if (row.dv == dv) {
            return row.limits;
        }
    }
    struct Range {
        unsigned low, high;
        ChargeLimits limits;
    };
    constexpr Range ranges[] = {
        {12000, 15519, {17600, 10000}},
        {10800, 11400, {13200, 7500}},
        {7200, 7600, {8800, 5000}},
        {3600, 3800, {4400, 2500}},
    };
    for (const auto& row : ranges) {
        if (Between(dv, row.low, row.high)) {
            return row.limits;
        }
    }
    return std::nullopt;
}

// The base is the code of the plain verdict; the functional test adds 1 to 4 to it for a
// condition, which relies on the enumerators of each band staying consecutive.
struct Band {
    std::uint16_t base;
    const char* head;
};

} // namespace

std::uint16_t BatteryFunctionalTest::BatteryChargeState(std::uint16_t DesignVoltage, std::uint16_t Voltage,
                                                        std::uint16_t Current) const
{
    const auto limits = LimitsFor(DesignVoltage);
    // A design voltage without limits is reported as good, so a result of 0 can also mean that
    // nothing was compared.
    if (!limits) {
        return BATT_TEST_OK;
    }
    if (Voltage > limits->ceiling) {
        return BATT_TEST_VOLTAGE_OUT_OF_SPEC;
    }
    // At a design voltage of 3700 the floor is 2500: a reading of 2400 mV with 501 mA is too much
    // current, while 500 mA still passes.
    if (Voltage < limits->trickleFloor && Current > 500) {
        return BATT_TEST_TRICKLE_OVERCHARGE;
    }
    return BATT_TEST_OK;
}

// Whoever gets a verdict from here must return it without logging, since the line is already
// written. An empty result means nothing was logged and the caller goes on to its own verdict.
std::optional<std::uint16_t> BatteryFunctionalTest::ChargingChecks(const BatteryInfo& b) const
{
    // The mask covers two bits and the comparison wants only one of them: terminate-charge set and
    // fully-charged clear. A status of 0x4000 matches, 0x4020 does not.
    if (b.Current == 0 && (b.StatusWord & BATT_STATUS_CHARGING_FUSE) == BATT_STATUS_TERMINATE_CHARGE_ALARM) {
        WriteBatteryTestLog("Battery fuse may be blown.\n");
        return BATT_TEST_BLOWN_FUSE;
    }
    const std::uint16_t state = BatteryChargeState(b.DesignVoltage, b.Voltage, b.Current);
    if (state == BATT_TEST_TRICKLE_OVERCHARGE) {
        WriteBatteryTestLog("Battery trickle charge current is over upper limit. (DesignVoltage" + N(b.DesignVoltage) +
                            "mV, Voltage " + N(b.Voltage) + " mV, Current " + N(b.Current) + " mA.)\n");
        return BATT_TEST_TRICKLE_OVERCHARGE;
    }
    if (state == BATT_TEST_VOLTAGE_OUT_OF_SPEC) {
        WriteBatteryTestLog("Battery Voltage (" + N(b.Voltage) + "mV) is over upper limit. (DesignVoltage " +
                            N(b.DesignVoltage) + "mV).\n");
        return BATT_TEST_VOLTAGE_OUT_OF_SPEC;
    }
    // Current is unsigned, so the upper bound keeps discharge readings out of this check: -1000 mA
    // arrives as 64536.
    if (b.Current < 10000 && (b.StatusWord & BATT_STATUS_DISCHARGING) != 0 &&
        (b.StatusWord & BATT_STATUS_FULLY_CHARGED) == 0) {
        WriteBatteryTestLog("Battery charging current (" + N(b.Current) + "mA) is too small.\n");
        return BATT_TEST_NOT_CHARGING;
    }
    return std::nullopt;
}

std::uint16_t BatteryFunctionalTest::NorvikBatteryChargeTestLogic(BatteryInfo BatteryData, bool ChargeTest) const
{
    if (!ChargeTest) {
        return NotRun;
    }
    if (const auto verdict = ChargingChecks(BatteryData)) {
        return *verdict;
    }
    WriteBatteryTestLog("Battery Charge is good.\n");
    return BATT_TEST_OK;
}

std::uint16_t BatteryFunctionalTest::NorvikBatteryFunctionalTestLogic(
    BatteryInfo BatteryData, bool ACPowerOn, std::uint16_t ChargeCapacity, bool ChargeTest, bool BatteryCharge,
    bool TempCharge, bool DeepDischarge, bool LowVoltageDisable, bool BatteryLowTemp, std::uint16_t BatteryCount) const
{
    // The checks below go from temperature through cells, design voltage, charging and capacity to
    // the band. A battery at 85 degrees with a bad cell is therefore reported for its temperature.
    const BatteryInfo& b = BatteryData;
    const unsigned t = b.Temperature;
    const unsigned dv = b.DesignVoltage;

    if (t > 80) {
        WriteBatteryTestLog("Battery temperature is  (" + N(t) + "C) over upper limit\n");
        return BATT_TEST_TEMPERATURE_ALARM;
    }
    if ((b.StatusWord & BATT_STATUS_OVER_TEMP_ALARM) != 0 && t < 45) {
        // This return comes before the cell and capacity checks, so the low ambient code given
        // here says nothing about them.
        if (BatteryLowTemp) {
            WriteBatteryTestLog("Battery temperature is (" + N(t) +
                                " C) below lower limit, and BATT_STATUS_OVER_TEMP_ALARM is set. However, Low Ambient "
                                "Temperature is detected.\n");
            return BATT_TEST_OK_LOW_AMBIENT_TEMP;
        }
        WriteBatteryTestLog("Battery temperature is (" + N(t) +
                            "C) below lower limit, and BATT_STATUS_OVER_TEMP_ALARM is set.\n");
        return BATT_TEST_TEMPERATURE_ALARM;
    }

    unsigned cells = 0;
    unsigned maxCell = 0;
    unsigned minCell = 0;
    // The design voltage decides which cell readings are looked at. Below 4000 none is, and below
    // 8000 the readings of cells 3 and 4 stand for a two-cell pack.
    if (dv < 4000) {
        cells = 1;
    } else if (dv < 8000) {
        cells = 2;
        maxCell = std::max(b.CellVoltage3, b.CellVoltage4);
        minCell = std::min(b.CellVoltage3, b.CellVoltage4);
    } else {
        // An absent cell 1 starts the minimum at 30000 instead of 0; a 0 would make the spread
        // check below fail for a healthy three-cell pack.
        minCell = b.CellVoltage1 != 0 ? b.CellVoltage1 : 30000;
        cells = b.CellVoltage1 != 0 ? 1 : 0;
        if (b.CellVoltage2 == 0) {
            WriteBatteryTestLog("Battery CellVoltage2 is 0.\n");
            return BATT_TEST_BAD_CELL;
        }
        if (b.CellVoltage3 == 0) {
            WriteBatteryTestLog("Battery CellVoltage3 is 0.\n");
            return BATT_TEST_BAD_CELL;
        }
        // Cells 2 and 3 are known to be present here, while cells 1 and 4 are optional. With one
        // of those two missing the count is 3, with both present 4.
        cells += 2;
        minCell = std::min<unsigned>({minCell, b.CellVoltage2, b.CellVoltage3});
        if (b.CellVoltage4 != 0) {
            ++cells;
            minCell = std::min<unsigned>(minCell, b.CellVoltage4);
        }
        maxCell = std::max({b.CellVoltage1, b.CellVoltage2, b.CellVoltage3, b.CellVoltage4});
    }
    // A spread of exactly 500 mV passes. In a two-cell pack a zero reading beside one of 3700
    // gives a spread of 3700 and fails here.
    if (cells >= 2 && maxCell > minCell && maxCell - minCell > 500) {
        WriteBatteryTestLog("Battery cell voltage difference is out of range. MaxCellVolt(" + N(maxCell) +
                            "mV), MinCellVolt(" + N(minCell) + "mV)\n");
        return BATT_TEST_BAD_CELL;
    }

    if (!IsValidDesignVoltage(dv)) {
        WriteBatteryTestLog("Battery DesignVoltage (" + N(dv) + "mV) is invalid.\n");
        return BATT_TEST_BAD_DESIGN_VOLTAGE;
    }
    // Holds the cells counted from the readings against the nominal pack: 11400 calls for three
    // cells, so four non-zero readings are a mismatch.
    if (CellsForDesignVoltage(dv) != cells) {
        WriteBatteryTestLog("Battery DesignVoltage (" + N(dv) + "mV) and CellCount (" + N(cells) +
                            "cells) mismatch.\n");
        return BATT_TEST_BAD_CELL;
    }

    if (ChargeTest) {
        if (const auto verdict = ChargingChecks(b)) {
            return *verdict;
        }
    }

    // Full charge may exceed design by 10 percent, compared in whole numbers to avoid rounding.
    // With a design of 5000, 5500 passes and 5501 fails. The casts keep the products unsigned, and
    // the largest 16-bit inputs still fit.
    if (static_cast<unsigned>(b.FullChargeCapacity) * 10 > static_cast<unsigned>(b.DesignCapacity) * 11) {
        WriteBatteryTestLog("Battery capacity may be corrupted. (FullChargeCapacity " + N(b.FullChargeCapacity) +
                            "mAH, DesignCapacity " + N(b.DesignCapacity) + "mAH.)\n");
        return BATT_TEST_CORRUPT_CAPACITY;
    }

    Band band{BATT_TEST_OK, "Battery state is good"};
    std::string tail = ".\n";
    // Calibration outranks capacity: a MaxError of 6 with a capacity of 20 percent gives 32, not
    // 112. The capacity limits are exclusive, so 25 is weak and 50 is good.
    if (b.MaxError > 5) {
        band = {BATT_TEST_CALIBRATE, "Battery calibration is needed"};
        tail = ". (MaxError " + N(b.MaxError) + ")\n";
    } else if (ChargeCapacity < 25) {
        band = {BATT_TEST_VERY_WEAK, "Battery is very weak and needs charging"};
        tail = ". (Current Capacity " + N(ChargeCapacity) + "%)\n";
    } else if (ChargeCapacity < 50) {
        band = {BATT_TEST_WEAK, "Battery is weak and needs charging"};
        tail = ". (Current Capacity " + N(ChargeCapacity) + "%)\n";
    }

    std::uint16_t code = band.base;
    const char* reason = "";
    // Only the first condition that holds counts. The two low-limit flags replace the band's code
    // altogether, though the log line still opens with the band's text. The others add to the
    // base: a weak battery (48) without AC gives 49, even if deep discharge is set as well.
    if (BatteryLowTemp) {
        code = BATT_TEST_OK_LOW_AMBIENT_TEMP;
        reason = "; but Low Ambient Temperature is detected";
    } else if (LowVoltageDisable) {
        code = BATT_TEST_LOW_VOLTAGE_DISABLE;
        reason = "; but Low Voltage Disable is detected";
    } else if (!ACPowerOn) {
        code = static_cast<std::uint16_t>(band.base + 1);
        reason = "; but AC adapter is absent";
    } else if (!BatteryCharge && BatteryCount > 1) {
        code = static_cast<std::uint16_t>(band.base + 2);
        reason = "; but charging is unsupported in current system";
    } else if (!TempCharge) {
        code = static_cast<std::uint16_t>(band.base + 3);
        reason = "; but battery temperature abnormal was detected";
    } else if (DeepDischarge) {
        code = static_cast<std::uint16_t>(band.base + 4);
        reason = "; but deep discharge was detected";
    }
    WriteBatteryTestLog(std::string(band.head) + reason + tail);
    return code;
}

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper
