/*
 * Pins down how BatteryFunctionalTest turns battery readings into a numeric verdict and one log
 * line. Each case starts from a healthy pack, changes a reading or a condition, and compares both
 * the verdict and the exact text. The first tests go through the whole judgement, later ones
 * through the charging checks and the bare charge state. The log is a file shared by the calls of
 * a test, so it is removed before each judgement whose lines are checked.
 */
#include "Norvik.Zodado.Client/tests/BatteryTestSupport.h"

#include "Norvik.Zodado.Client/batterytest/BatteryFunctionalTest.h"

namespace Norvik::Zodado::Client::Testing {
namespace {

using SDKs::KrelSDK::Helper::BatteryFunctionalTest;
using SDKs::KrelSDK::Helper::BatteryInfo;
using T = BatteryFunctionalTest;

// A healthy three-cell pack that is charging.
BatteryInfo GoodPack()
{
    BatteryInfo b;
    // The cells lie at most 20 mV apart. CellVoltage4 is left alone, since a fourth cell does not
    // fit the design voltage of this three-cell pack.
    b.CellVoltage1 = 4100;
    b.CellVoltage2 = 4120;
    b.CellVoltage3 = 4110;
    b.Current = 1500;
    b.DesignCapacity = 5700;
    b.DesignVoltage = 11550;
    // Below the limit of 110 % of the design capacity, which is 6270 for 5700.
    b.FullChargeCapacity = 5400;
    b.MaxError = 1;
    // Cases add alarm or discharge bits to this word with |=, or replace it whole.
    b.StatusWord = T::BATT_STATUS_INITIALIZED;
    b.Temperature = 30;
    b.Voltage = 12300;
    return b;
}

// The defaults lead to verdict 0 for a good pack, so a case names only what it changes. Designated
// initializers must follow the order of the members here.
struct Conditions {
    bool ac = true;
    std::uint16_t capacity = 95;
    bool chargeTest = false;
    bool batteryCharge = true;
    bool tempCharge = true;
    bool deepDischarge = false;
    bool lowVoltage = false;
    bool lowTemp = false;
    std::uint16_t count = 1;
};

class BatteryFunctionalTestTest : public BatteryTestFixture {
protected:
    // A new T for each call keeps cases independent. The flags are neighbouring bools, so two
    // swapped arguments would still compile; keep them in the order of the callee's parameters.
    std::uint16_t Judge(const BatteryInfo& b, const Conditions& c = {})
    {
        return T().NorvikBatteryFunctionalTestLogic(b, c.ac, c.capacity, c.chargeTest, c.batteryCharge, c.tempCharge,
                                                    c.deepDischarge, c.lowVoltage, c.lowTemp, c.count);
    }
};

TEST_F(BatteryFunctionalTestTest, HardwareChecksDecideFirstWithOneLineEach)
{
    struct Case {
        const char* name;
        void (*change)(BatteryInfo&);
        bool lowTemp;
        std::uint16_t verdict;
        const char* line;
    };
    // Limits are tested on both sides. With cell 2 at 4120, lowering cell 1 to 3620 gives a spread
    // of 500 and passes, while 3619 gives 501 and fails. At a design voltage of 7400 only cells 3
    // and 4 count: the 1 mV in cell 1 is ignored and 4110 - 3600 = 510 is too wide. At 3700 there
    // is no spread to judge, so a zero in cell 2 does no harm. A full charge capacity of 6270 is
    // exactly 110 % of 5700 and passes; 6271 does not.
    const Case cases[] = {
        {"80 degrees pass", [](BatteryInfo& b) { b.Temperature = 80; }, false, 0, "Battery state is good.\n"},
        {"81 degrees", [](BatteryInfo& b) { b.Temperature = 81; }, false, 65,
         "Battery temperature is  (81C) over upper limit\n"},
        {"alarm when cold", [](BatteryInfo& b) { b.Temperature = 44; b.StatusWord |= T::BATT_STATUS_OVER_TEMP_ALARM; },
         false, 65, "Battery temperature is (44C) below lower limit, and BATT_STATUS_OVER_TEMP_ALARM is set.\n"},
        {"alarm when cold, low ambient", [](BatteryInfo& b) { b.Temperature = 44; b.StatusWord |= T::BATT_STATUS_OVER_TEMP_ALARM; },
         true, 5,
         "Battery temperature is (44 C) below lower limit, and BATT_STATUS_OVER_TEMP_ALARM is set. However, Low "
         "Ambient Temperature is detected.\n"},
        {"cell 2 missing", [](BatteryInfo& b) { b.CellVoltage2 = 0; }, false, 64, "Battery CellVoltage2 is 0.\n"},
        {"cell 3 missing", [](BatteryInfo& b) { b.CellVoltage3 = 0; }, false, 64, "Battery CellVoltage3 is 0.\n"},
        {"spread of 500 passes", [](BatteryInfo& b) { b.CellVoltage1 = 3620; }, false, 0, "Battery state is good.\n"},
        {"spread of 501", [](BatteryInfo& b) { b.CellVoltage1 = 3619; }, false, 64,
         "Battery cell voltage difference is out of range. MaxCellVolt(4120mV), MinCellVolt(3619mV)\n"},
        {"four cells for three", [](BatteryInfo& b) { b.CellVoltage4 = 4100; }, false, 64,
         "Battery DesignVoltage (11550mV) and CellCount (4cells) mismatch.\n"},
        {"design voltage outside", [](BatteryInfo& b) { b.DesignVoltage = 11500; }, false, 68,
         "Battery DesignVoltage (11500mV) is invalid.\n"},
        {"two cells judged on 3 and 4", [](BatteryInfo& b) { b.DesignVoltage = 7400; b.CellVoltage1 = 1; b.CellVoltage4 = 3600; },
         false, 64, "Battery cell voltage difference is out of range. MaxCellVolt(4110mV), MinCellVolt(3600mV)\n"},
        {"one cell has no spread", [](BatteryInfo& b) { b.DesignVoltage = 3700; b.CellVoltage1 = 1; b.CellVoltage2 = 0; },
         false, 0, "Battery state is good.\n"},
        {"capacity at 110 %", [](BatteryInfo& b) { b.FullChargeCapacity = 6270; }, false, 0, "Battery state is good.\n"},
        {"capacity above 110 %", [](BatteryInfo& b) { b.FullChargeCapacity = 6271; }, false, 71,
         "Battery capacity may be corrupted. (FullChargeCapacity 6271mAH, DesignCapacity 5700mAH.)\n"},
    };
    for (const auto& c : cases) {
        // Leftover lines would break the comparison with a single entry. Removing a file that does
        // not exist yet is no error.
        std::filesystem::remove(LogPath());
        BatteryInfo b = GoodPack();
        c.change(b);
        EXPECT_EQ(Judge(b, {.lowTemp = c.lowTemp}), c.verdict) << c.name;
        EXPECT_EQ(LogEntries(), std::vector<std::string>{c.line}) << c.name;
    }
}

TEST_F(BatteryFunctionalTestTest, BandsAndTheirConditionLadder)
{
    struct Case {
        const char* name;
        std::uint16_t maxError;
        Conditions conditions;
        std::uint16_t verdict;
        const char* line;
    };
    // A MaxError of 6 asks for calibration even at 95 % capacity. Otherwise the capacity picks the
    // band: 50 is good, 37 and 25 are weak, 24 and 10 are very weak. The conditions then pick the
    // wording and the verdict in a fixed order: low ambient temperature goes before low voltage,
    // and low voltage before a missing adapter. Low ambient temperature gives 5, as it does in the
    // hardware checks.
    const Case cases[] = {
        {"good", 1, {}, 0, "Battery state is good.\n"},
        {"weak without AC", 1, {.ac = false, .capacity = 37}, 49,
         "Battery is weak and needs charging; but AC adapter is absent. (Current Capacity 37%)\n"},
        {"25 is weak", 1, {.capacity = 25}, 48, "Battery is weak and needs charging. (Current Capacity 25%)\n"},
        {"24 is very weak", 1, {.capacity = 24, .tempCharge = false}, 115,
         "Battery is very weak and needs charging; but battery temperature abnormal was detected. (Current Capacity "
         "24%)\n"},
        {"50 is good", 1, {.capacity = 50, .deepDischarge = true}, 4,
         "Battery state is good; but deep discharge was detected.\n"},
        {"max error 5 is no calibration", 5, {}, 0, "Battery state is good.\n"},
        {"max error 6", 6, {.batteryCharge = false, .count = 2}, 34,
         "Battery calibration is needed; but charging is unsupported in current system. (MaxError 6)\n"},
        {"one battery is no multi-battery case", 1, {.batteryCharge = false}, 0, "Battery state is good.\n"},
        {"low ambient wins", 6, {.ac = false, .lowVoltage = true, .lowTemp = true}, 5,
         "Battery calibration is needed; but Low Ambient Temperature is detected. (MaxError 6)\n"},
        {"low voltage disable", 1, {.ac = false, .capacity = 10, .lowVoltage = true}, 73,
         "Battery is very weak and needs charging; but Low Voltage Disable is detected. (Current Capacity 10%)\n"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(LogPath());
        BatteryInfo b = GoodPack();
        // MaxError belongs to the pack and not to Conditions, so it is set on the copy.
        b.MaxError = c.maxError;
        EXPECT_EQ(Judge(b, c.conditions), c.verdict) << c.name;
        EXPECT_EQ(LogEntries(), std::vector<std::string>{c.line}) << c.name;
    }
}

TEST_F(BatteryFunctionalTestTest, ChargingChecksRunOnlyWhenAskedFor)
{
    struct Case {
        const char* name;
        void (*change)(BatteryInfo&);
        std::uint16_t verdict;
        const char* line;
    };
    // The design voltage stays at 11550 throughout. The trickle case needs both a low voltage and
    // a current above 500, while the over-voltage case keeps the healthy current, so each reaches
    // its own check.
    const Case cases[] = {
        {"blown fuse", [](BatteryInfo& b) { b.Current = 0; b.StatusWord = T::BATT_STATUS_TERMINATE_CHARGE_ALARM; }, 66,
         "Battery fuse may be blown.\n"},
        {"trickle current", [](BatteryInfo& b) { b.Voltage = 7000; b.Current = 501; }, 72,
         "Battery trickle charge current is over upper limit. (DesignVoltage11550mV, Voltage 7000 mV, Current 501 "
         "mA.)\n"},
        {"over voltage", [](BatteryInfo& b) { b.Voltage = 13501; }, 70,
         "Battery Voltage (13501mV) is over upper limit. (DesignVoltage 11550mV).\n"},
        {"not charging", [](BatteryInfo& b) { b.StatusWord |= T::BATT_STATUS_DISCHARGING; }, 69,
         "Battery charging current (1500mA) is too small.\n"},
        {"charging well", [](BatteryInfo&) {}, 0, "Battery Charge is good.\n"},
    };
    for (const auto& c : cases) {
        BatteryInfo b = GoodPack();
        c.change(b);
        std::filesystem::remove(LogPath());
        EXPECT_EQ(T().NorvikBatteryChargeTestLogic(b, true), c.verdict) << c.name;
        EXPECT_EQ(LogEntries(), std::vector<std::string>{c.line}) << c.name;
        // A failing pack is judged twice more. With chargeTest set, the full judgement must return
        // the same verdict and the same line; without it the same pack must pass, which proves
        // that the hardware checks do not catch the fault themselves.
        if (c.verdict != 0) {
            std::filesystem::remove(LogPath());
            EXPECT_EQ(Judge(b, {.chargeTest = true}), c.verdict) << c.name;
            EXPECT_EQ(LogEntries(), std::vector<std::string>{c.line}) << c.name;
            std::filesystem::remove(LogPath());
            EXPECT_EQ(Judge(b), 0) << c.name << " without the charging checks";
        }
    }
    std::filesystem::remove(LogPath());
    // With false as second argument the charging checks are not run: the result is 255, distinct
    // from the 0 of a good charge, and nothing is logged.
    EXPECT_EQ(T().NorvikBatteryChargeTestLogic(GoodPack(), false), 255);
    EXPECT_TRUE(LogEntries().empty());
}

TEST_F(BatteryFunctionalTestTest, ChargeStateTakesExactDesignVoltagesBeforeRanges)
{
    struct Case {
        std::uint16_t dv, voltage, current, state;
    };
    // The reading of 17500 separates the two tables: it is above the exact ceiling of 17440 for
    // 14240, but below the 17600 that applies to 14241. Likewise 8800 is above the exact floor of
    // 8700, so a current of 501 is no trickle fault. At 7400 the current must exceed 500 to count.
    // A design voltage found in neither table gives 0, however high the readings.
    const Case cases[] = {
        {14240, 17500, 0, 70},  // exact ceiling 17440, though the range's is 17600
        {14241, 17500, 0, 0},   // range ceiling
        {7400, 4900, 501, 72},  // below the trickle floor with current
        {7400, 4900, 500, 0},
        {15520, 8800, 501, 0},  // exact floor 8700
        {9000, 20000, 9000, 0}, // in neither table
    };
    for (const auto& c : cases) {
        EXPECT_EQ(T().BatteryChargeState(c.dv, c.voltage, c.current), c.state) << c.dv << " " << c.voltage;
    }
}

TEST_F(BatteryFunctionalTestTest, AFailingLogLineIsAnErrorOfTheTest)
{
    MakeLogUnwritable();
    // The pack is good, so only the log write can fail; its error must leave the judgement instead
    // of being turned into a verdict.
    EXPECT_THROW(Judge(GoodPack()), SDKs::KrelSDK::Helper::BatteryTestLogError);
}

} // namespace
} // namespace Norvik::Zodado::Client::Testing
