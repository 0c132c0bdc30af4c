/*
 * Runs the whole battery test through Diagnostics::GetBatteryTest against the simulated service
 * and checks the verdicts, the derived variables and the log text. Each test first sets the
 * battery record, power state, firmware settings or board table, then runs, then reads the three
 * output structs and the log. The return value says whether the run went through, not whether the
 * battery is good: implausible readings still return true and carry their verdict in the results.
 * A charge verdict of 255 accompanies the runs here in which no charge test took place. Log lines
 * are compared exactly, so a change of wording or spacing breaks these tests.
 */
#include "Norvik.Zodado.Client/tests/BatteryTestSupport.h"

#include "Norvik.Zodado.Client/batterytest/BatteryTestCommandHelper.h"
#include "Simulators/service/SmbiosTable.h"

#include <vector>

namespace Norvik::Zodado::Client::Testing {
namespace {

using namespace SDKs::KrelSDK::Helper;

// Last entry of a run that an exception ended. The blank before the line feed is part of the text.
constexpr const char* kFailureLine = "Exception thrown for GetBatteryTest() function. \n";

class BatteryTestDriverTest : public BatteryTestFixture {
protected:
    // Passes the fixture's structs by reference, so they keep their values from one call to the
    // next within a test; loops that check them clear them first. With shouldWait false the pause
    // between the two readings is left out.
    bool RunTest(std::uint8_t index = 0, bool shouldWait = true)
    {
        return Diagnostics().GetBatteryTest(index, results, properties, variables, shouldWait);
    }

    NorvikBatteryResults results;
    NorvikBatteryProperties properties;
    NorvikBatteryVariables variables;
};

TEST_F(BatteryTestDriverTest, AHealthyChargingBatteryGetsAllThreeVerdicts)
{
    SetBattery(BatteryReading{});
    EXPECT_TRUE(RunTest());

    EXPECT_EQ(results.deviceInstance, 0);
    EXPECT_EQ(results.uiOverallTestResult, 0);
    EXPECT_EQ(results.uiLogicTestResult, 0);
    EXPECT_EQ(results.uiChargeTestResult, 0);
    EXPECT_EQ(properties.RemainingCapacity, 4100);
    EXPECT_EQ(properties.Manufacturer, "323-5AB");
    EXPECT_TRUE(variables.ChargeTest);
    // Full-charge over design capacity: 5420 of 5700 is 95.08 %, kept as 95. The logged charge
    // percentage divides by the full-charge capacity instead: 4100 of 5420 is 75.6 %, logged as
    // 75, so fractions are cut off and not rounded.
    EXPECT_EQ(variables.ChargeCapacity, 95);
    EXPECT_EQ(variables.WarrantyLength, 3);
    EXPECT_EQ(variables.BatteryCount, 1);
    EXPECT_EQ(variables.SystemBatterySupport, 1u);
    EXPECT_EQ(variables.ChargeControlSupported, SDKs::KrelSDK::Helper::Supported);
    EXPECT_EQ(variables.BatteryHealthManagerSetting, 1);
    EXPECT_EQ(variables.BatteryHealthManagerStr, "Let Norvik manage my battery charging");
    EXPECT_EQ(variables.AdaptiveBatteryOptimizer, "Enabled\\Not Activated");
    // The one pause lies between the first and the second reading of the battery.
    EXPECT_EQ(TestClock().Sleeps(), std::vector<Platform::Milliseconds>{Platform::Milliseconds(10000)});

    const auto entries = LogEntries();
    ASSERT_GE(entries.size(), 2u);
    // A run opens with a rule of 66 equal signs and then the version line, which marks where one
    // run ends and the next starts in a log that is appended to.
    EXPECT_EQ(entries[0], std::string(66, '=') + "\n");
    EXPECT_EQ(entries[1], "UWP BatteryTest - Version 1.17.4.3\n");
    EXPECT_EQ(LogText().rfind("2024-03-02 2:05:09 PM: ", 0), 0u);
    for (const char* line : {"Current Battery Charge Percentage: 75%\n", "Battery 0  Executing Battery Charge State Test. \n",
                             "Battery Charge is good.\n", "  **uiChargeTestResult: 0\n", "LowVoltageDiable: False\n",
                             "Battery Health Manager Setting: 1- Let Norvik manage my battery charging.\n",
                             "Battery Care Function Setting: 100\n"}) {
        EXPECT_TRUE(Logged(line)) << line;
    }
    EXPECT_EQ(entries.back(), "Battery Care Function Setting: 100\n");
}

// The machine as the simulated service lays it out by default: its battery passes, and the
// settings its firmware does not list are not found, which is no failure to log.
TEST_F(BatteryTestDriverTest, TheDefaultMachinesBatteryIsGood)
{
    // No SetBattery call comes first, so the record is the one the simulated service holds by
    // itself.
    EXPECT_TRUE(RunTest());

    EXPECT_EQ(results.uiOverallTestResult, 0);
    EXPECT_EQ(results.uiLogicTestResult, 0);
    EXPECT_EQ(results.uiChargeTestResult, 0);
    EXPECT_EQ(properties.DesignCapacity, 5700);
    EXPECT_EQ(properties.Temperature, 30);
    EXPECT_EQ(properties.SerialNumber, "SN4C7A21190034");
    EXPECT_EQ(variables.AdaptiveBatteryOptimizer, "Enabled\\Not Activated");
    for (const char* line : {"GetAdaptiveBatteryExtender not found.\n", "GetAdaptiveBatteryExtenderStatus not found. \n"}) {
        EXPECT_FALSE(Logged(line)) << line;
    }
    // The asterisk marks the current choice in a firmware value list, which is how this text
    // becomes Enabled\Not Activated above.
    EXPECT_TRUE(Logged("Adaptive Battery Optimizer Status: Activated,*Not Activated\n"));
}

TEST_F(BatteryTestDriverTest, ImplausibleFirstReadingsEndWithInvalidData)
{
    // The change is a plain function pointer; the lambdas below convert to it because they capture
    // nothing.
    struct Case {
        void (*change)(BatteryReading&);
        bool valid;
        const char* line;
    };
    // Each row spoils one field of an otherwise good record, so the logged reason can come from
    // that field alone. The temperature limit is inclusive: 200 passes and 201 fails.
    const Case cases[] = {
        {[](BatteryReading& r) { r.DesignVoltage = 3559; }, false,
         "Battery at Index 0 failed Bogus data check due to invalid design voltages.\n"},
        {[](BatteryReading& r) { r.DesignVoltage = 17841; }, false,
         "Battery at Index 0 failed Bogus data check due to invalid design voltages.\n"},
        {[](BatteryReading& r) { r.DesignCapacity = 0; }, false,
         "Battery at Index 0 failed Bogus data check due to Design Capacity equals 0.\n"},
        {[](BatteryReading& r) { r.Temperature = 201; }, false,
         "Battery at Index 0 failed Bogus data check due to temperature reading greater than 200 degrees celsius.\n"},
        {[](BatteryReading& r) { r.Temperature = 200; }, true, "Battery at Index 0 passed bogus data validation\n"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(LogPath());
        BatteryReading reading;
        c.change(reading);
        SetBattery(reading);
        results = {};
        // True even for the rejected records, because the run reached a verdict. That verdict is
        // 144 for both overall and logic, and the charge test is left at 255.
        EXPECT_TRUE(RunTest(0, false)) << c.line;
        EXPECT_TRUE(Logged(c.line)) << c.line;
        if (!c.valid) {
            EXPECT_EQ(results.uiOverallTestResult, 144) << c.line;
            EXPECT_EQ(results.uiLogicTestResult, 144) << c.line;
            EXPECT_EQ(results.uiChargeTestResult, 255) << c.line;
        }
    }
}

TEST_F(BatteryTestDriverTest, FaultsOfTheRunTakeTheFailurePath)
{
    struct Case {
        const char* name;
        void (*change)(BatteryReading&);
    };
    // A full-charge capacity of 0 leaves the charge percentage without a divisor. The short and
    // the empty manufacturer make the name decoder throw std::out_of_range. The run must turn each
    // of these into false plus the failure line and let no exception out.
    const Case cases[] = {
        {"no full-charge capacity", [](BatteryReading& r) { r.FullChargeCapacity = 0; }},
        {"a manufacturer too short to decode", [](BatteryReading& r) { r.Manufacturer = "3"; }},
        {"no manufacturer", [](BatteryReading& r) { r.Manufacturer = ""; }},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(LogPath());
        BatteryReading reading;
        c.change(reading);
        SetBattery(reading);
        EXPECT_FALSE(RunTest(0, false)) << c.name;
        EXPECT_EQ(LogEntries().back(), kFailureLine) << c.name;
    }
}

TEST_F(BatteryTestDriverTest, AMissingBatteryOrAnUnwritableLogGivesFalse)
{
    // No battery sits at index 3. That is an expected outcome with its own message, so it does not
    // end with the exception line.
    EXPECT_FALSE(RunTest(3, false));
    EXPECT_EQ(LogEntries().back(), "1. GetBatteryInfo Failed, exiting...\n");

    // With no log to write to, the return value is the one thing left to check. This has to follow
    // the look at the log above, since it deletes the file.
    MakeLogUnwritable();
    EXPECT_FALSE(RunTest());
}

TEST_F(BatteryTestDriverTest, NoPauseStillNamesTheSecondReadingAfter10s)
{
    SetBattery(BatteryReading{});
    // Three separate troubles at once: no AC power, a device enumeration that fails, and an
    // adapter status of 2. None of them stops the run; the failed enumeration merely counts as 0
    // batteries.
    Platform::Power::SetPowerSupplyStatusForTest(Platform::Power::PowerSupplyStatus::NotPresent);
    Platform::Power::SetBatteryDeviceEnumerationFailsForTest(true);
    service.Firmware().SetBiosWmiBuffer(1, 15, Bytes{2, 0, 0, 0});
    EXPECT_TRUE(RunTest(0, false));
    // No pause was made, yet the lines of the second reading keep their fixed "After 10s" wording.
    EXPECT_TRUE(TestClock().Sleeps().empty());
    for (const char* line : {"GetBatteriesDetectedAsync() threw an exception\n", "DetectedBatteryCount: 0\n",
                             "ACadapterOK: FALSE\n", "SmartAdapterStatus: 2\n", "Get After 10s ACPowerOn: FALSE\n",
                             "Get After 10s ACadapterOK: FALSE\n",
                             "Will not check battery charging since AC Power is not ON\n",
                             "Battery 0 Charge not detected, Executing Battery Test without Charge State Test.\n"}) {
        EXPECT_TRUE(Logged(line)) << line;
    }
    // Without AC there is no charge test, and the overall result becomes 1 instead of the 0 a good
    // battery gets on AC.
    EXPECT_EQ(results.uiChargeTestResult, 255);
    EXPECT_EQ(results.uiOverallTestResult, 1) << "good, but AC adapter is absent";
    EXPECT_EQ(variables.ChargeControlSupported, SDKs::KrelSDK::Helper::NotSupported) << "not asked without AC";
}

TEST_F(BatteryTestDriverTest, ACurrentOfZeroAtTheCareLimitVetoesTheChargeTest)
{
    BatteryReading reading;
    reading.Current = 0;
    // 2494 of 5420 is 46.01 %, cut to 46, which is the lower edge of the range for a limit of 50.
    reading.RemainingCapacity = 2494; // 46 % of 5420
    SetBattery(reading);
    // The asterisk selects 50 as the active limit; 100 and 80 are just the other choices.
    service.Firmware().SetEnumerationValueText("Battery Care Function", "100,80,*50");
    EXPECT_TRUE(RunTest(0, false));
    EXPECT_TRUE(Logged("Will not check battery charging because the Current is 0 and battery is greater than or equal "
                       "to the 46%~50% range. Battery Care Function is enabled to 50%.\n"));
    EXPECT_FALSE(variables.ChargeTest);
    EXPECT_EQ(results.uiChargeTestResult, 255);
}

// The later vetoes of an eligible charge test: the health manager's three
// settings at their limits, the Wendrel platform's external batteries, and
// both at once; each that applies logs its line and the others still run.
TEST_F(BatteryTestDriverTest, HealthManagerAndWendrelVetoesLogTheirLinesInOrder)
{
    // The expected texts differ in small ways, such as 0[mA] in this one and a bare 0 in the next
    // two, and the comparison is exact, so they cannot be built from one template.
    const std::string norvikManaged = "Will not check battery charging because the Current is 0[mA] and battery is "
                                      "greater than or equal to the 75%~80% range. Battery Health Management is "
                                      "enabled to \"Let Norvik manage my battery charging\".\n";
    const std::string maximumHealth = "Will not check battery charging because the Current is 0 and battery is "
                                      "greater than or equal to the 75%~80% range. Battery Health Management is "
                                      "enabled to \"Maximize my battery health\".\n";
    const std::string minimized = "Will not check battery charging because the Current is 0 and battery is greater "
                                  "than or equal to the 80%~100% range. Battery Health Management is enabled to "
                                  "\"Minimize Battery Health Management\".\n";
    const std::string wendrel = "Wendrel PC Detected therefore will not enable charge test for external batteries.\n";
    const std::string noAc = "Will not check battery charging since AC Power is not ON\n";
    // The first two lists hold the same choices and differ in which one carries the asterisk, so
    // the rows prove that the active choice decides and not the mere presence of a text.
    const char* managed = "*Let Norvik manage my battery charging,Maximize my battery health";
    const char* maximum = "Let Norvik manage my battery charging,*Maximize my battery health";
    const char* minimum = "Maximize my battery health,*Minimize Battery Health Management";

    // Of 5420 mAh: 4011 is 74 %, 4065 75 %, 4282 79 %, 4336 80 %.
    struct Case {
        const char* name;
        const char* manager;
        std::uint16_t current;
        std::uint16_t remaining;
        bool wendrelPlatform;
        std::uint8_t index;
        bool onBattery;
        std::vector<std::string> lines; // every "Will not check" and Wendrel line, in order
    };
    // Neighbouring rows straddle a limit: 74 and 75 % for the first setting, 79 and 80 % for the
    // minimized one. A current of 1500 lifts the health manager's veto at the same charge. Index 0
    // is the machine's own battery, while 1 and 2 count as external. The last row lacks AC power,
    // so the later vetoes are not reached and log nothing, although both would apply.
    const Case cases[] = {
        {"maker-managed at 75%", managed, 0, 4065, false, 0, false, {norvikManaged}},
        {"maker-managed at 74%", managed, 0, 4011, false, 0, false, {}},
        {"maker-managed while charging", managed, 1500, 4065, false, 0, false, {}},
        {"maximum health at 75%", maximum, 0, 4065, false, 0, false, {maximumHealth}},
        {"minimized at 79%", minimum, 0, 4282, false, 0, false, {}},
        {"minimized at 80%", minimum, 0, 4336, false, 0, false, {minimized}},
        {"Wendrel, external battery", managed, 1500, 4100, true, 1, false, {wendrel}},
        {"Wendrel, second external battery", managed, 1500, 4100, true, 2, false, {wendrel}},
        {"Wendrel, own battery", managed, 1500, 4100, true, 0, false, {}},
        {"Wendrel and the health manager", managed, 0, 4065, true, 1, false, {norvikManaged, wendrel}},
        {"Wendrel, not eligible", managed, 0, 4065, true, 1, true, {noAc}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(LogPath());
        // The rows share one fixture, so power state and SMBIOS table go back to their defaults
        // first; otherwise an earlier row's missing AC or Wendrel board would leak into later
        // ones.
        Platform::Power::ResetPowerForTest();
        if (c.onBattery) {
            Platform::Power::SetPowerSupplyStatusForTest(Platform::Power::PowerSupplyStatus::NotPresent);
        }
        service.Smbios() = Simulators::Service::SmbiosTable::Default();
        if (c.wendrelPlatform) {
            // The machine's BIOS and system structures, then a board that names a Wendrel system id.
            const auto defaults = Simulators::Service::SmbiosTable::Default();
            service.Smbios().Clear();
            for (int type : {0, 1}) {
                for (const auto& structure : defaults.OfType(type)) {
                    // The first four bytes of an SMBIOS structure are its header of type, length
                    // and handle. The type is passed separately, so just the body after the header
                    // is handed over.
                    ASSERT_TRUE(service.Smbios().Add(static_cast<std::uint8_t>(type),
                                                     {structure.formatted.begin() + 4, structure.formatted.end()},
                                                     structure.strings));
                }
            }
            // The body starts after the four header bytes, so structure offset 5 is index 1 here.
            // SMBIOS string numbers count from 1, so the value 1 points to the first string, 8A3C.
            std::vector<std::uint8_t> board(10, 0);
            board[1] = 1; // the product string, at offset 5, names the system id
            ASSERT_TRUE(service.Smbios().Add(2, board, {"8A3C"}));
        }
        service.Firmware().SetEnumerationValueText("Battery Health Manager", c.manager);
        BatteryReading reading;
        reading.Current = c.current;
        reading.RemainingCapacity = c.remaining;
        SetBattery(reading, c.index);
        // Cleared for each row, so that a 255 or a ChargeTest flag from the row before cannot
        // satisfy the checks below.
        results = {};
        variables = {};

        EXPECT_TRUE(RunTest(c.index, false));
        std::vector<std::string> lines;
        for (const auto& entry : LogEntries()) {
            // Keeps just the veto lines, in log order, so an extra veto, a missing one or a
            // swapped pair fails the comparison.
            if (entry.rfind("Will not check", 0) == 0 || entry.rfind("Wendrel", 0) == 0) {
                lines.push_back(entry);
            }
        }
        EXPECT_EQ(lines, c.lines);
        const bool vetoed = !c.lines.empty();
        EXPECT_EQ(variables.ChargeTest, !vetoed);
        // One veto is enough to skip the charge test, and then both signs must agree: the flag is
        // false and the result is 255.
        EXPECT_EQ(results.uiChargeTestResult == 255, vetoed);
    }
}

TEST_F(BatteryTestDriverTest, RunsOnAWorkerOneAtATime)
{
    SetBattery(BatteryReading{});
    const Diagnostics d;
    // Both runs are started before either is waited for, so they would overlap if nothing
    // serialised them. The log is read after both futures are done.
    auto first = d.GetBatteryTestAsync(0, true);
    auto second = d.GetBatteryTestAsync(0, true);
    const auto a = first.get();
    const auto b = second.get();
    EXPECT_TRUE(a.Completed);
    EXPECT_TRUE(b.Completed);
    EXPECT_EQ(a.BatteryResults.uiOverallTestResult, 0);

    // Two whole runs one after the other, never interleaved.
    const auto entries = LogEntries();
    // Equal inputs give equal messages, and the entries carry no time stamps, so two complete runs
    // make an even count with identical halves. Interleaved runs would make the halves differ.
    ASSERT_EQ(entries.size() % 2, 0u);
    const std::size_t half = entries.size() / 2;
    EXPECT_EQ(std::vector<std::string>(entries.begin(), entries.begin() + half),
              std::vector<std::string>(entries.begin() + half, entries.end()));

    // The outcome passed in is the starting value of the result. A run that fails before any
    // verdict hands it back, so the 7 must survive next to Completed being false.
    BatteryTestOutcome kept;
    kept.BatteryResults.uiOverallTestResult = 7;
    const auto missing = d.GetBatteryTestAsync(3, false, kept).get();
    EXPECT_FALSE(missing.Completed);
    EXPECT_EQ(missing.BatteryResults.uiOverallTestResult, 7);
}

} // namespace
} // namespace Norvik::Zodado::Client::Testing
