/*
 * These tests call the Diagnostics readers on a simulated service whose firmware settings, SMBIOS
 * tables, device list and clock are set by each test. A reader is checked by its return value and
 * by the exact lines it adds to the log file. Failures are injected as command statuses, and the
 * readers tested that way return a fallback and log a line instead of throwing. The log grows over
 * a test, so some tests delete it before the part they want to look at.
 */
#include "Norvik.Zodado.Client/tests/BatteryTestSupport.h"

#include <stdexcept>

namespace Norvik::Zodado::Client::Testing {
namespace {

using namespace SDKs::KrelSDK::Helper;

class DiagnosticsPlatformQueryTest : public BatteryTestFixture {
protected:
    // Adds the setting before giving it a value text, for settings the simulated firmware does not
    // list by itself.
    void SetText(const char* setting, const char* text)
    {
        service.Firmware().AddEnumeration({setting, "", {""}, ""});
        service.Firmware().SetEnumerationValueText(setting, text);
    }
};

TEST_F(DiagnosticsPlatformQueryTest, AdaptiveBatteryReaders)
{
    const Diagnostics d;
    // The asterisk marks the current choice in the comma-separated list, so this text reads as
    // enabled.
    service.Firmware().SetEnumerationValueText("Adaptive Battery Optimizer", "Disable,*Enable");
    EXPECT_EQ(d.GetAdaptiveBatteryOptimizer(), NORVIK_ADAPTIVE_BATTERY_ENABLED);
    service.Firmware().SetEnumerationValueText("Adaptive Battery Optimizer Status", "Activated,*Not Activated");
    EXPECT_EQ(d.GetAdaptiveBatteryOptimizerStatus(), NORVIK_ADAPTIVE_BATTERY_STATUS_NOT_ACTIVATED);
    // The firmware lists no extender: nothing is found, and that is no failure.
    EXPECT_EQ(d.GetAdaptiveBatteryExtender(), NORVIK_ADAPTIVE_BATTERY_NOT_FOUND);
    // Listed but with no asterisk: without a current choice the status counts as not found.
    SetText("Adaptive Battery Extender Status", "Activated,Not Activated");
    EXPECT_EQ(d.GetAdaptiveBatteryExtenderStatus(), NORVIK_ADAPTIVE_BATTERY_STATUS_NOT_FOUND);
    // From here command 32 fails, so the optimizer that read as enabled above now falls back to
    // not found.
    service.Knobs().SetCommandStatus(std::string(kSysInfo), "WMIService", 32, 0x20000001);
    EXPECT_EQ(d.GetAdaptiveBatteryOptimizer(), NORVIK_ADAPTIVE_BATTERY_NOT_FOUND);
    // Only the failed command logs "not found". The unlisted extender and the list without a
    // current choice leave no line.
    EXPECT_EQ(LogEntries(), (std::vector<std::string>{"Adaptive Battery Optimizer: Disable,*Enable\n",
                                                      "Adaptive Battery Optimizer Status: Activated,*Not Activated\n",
                                                      "GetAdaptiveBatteryOptimizer not found. \n"}));

    // A missing extender decides the text alone, even with an activated status. Otherwise both
    // parts are joined by a backslash, and a status that was not found is written as "Not
    // Activated".
    EXPECT_EQ(d.SetAdaptiveBatteryExtenderString(NORVIK_ADAPTIVE_BATTERY_NOT_FOUND, NORVIK_ADAPTIVE_BATTERY_STATUS_ACTIVATED),
              "Not Supported");
    EXPECT_EQ(d.SetAdaptiveBatteryExtenderString(NORVIK_ADAPTIVE_BATTERY_ENABLED, NORVIK_ADAPTIVE_BATTERY_STATUS_ACTIVATED),
              "Enabled\\Activated");
    EXPECT_EQ(d.SetAdaptiveBatteryExtenderString(NORVIK_ADAPTIVE_BATTERY_DISABLED, NORVIK_ADAPTIVE_BATTERY_STATUS_NOT_FOUND),
              "Disabled\\Not Activated");
}

TEST_F(DiagnosticsPlatformQueryTest, CareFunctionHealthManagerAndLowTemperature)
{
    const Diagnostics d;
    service.Firmware().SetEnumerationValueText("Battery Care Function", "100,*80,50");
    EXPECT_EQ(d.GetBatteryCareFunction(), 80);
    // The same list without an asterisk has no current value, which gives -1 and no log line.
    service.Firmware().SetEnumerationValueText("Battery Care Function", "100,80,50");
    EXPECT_EQ(d.GetBatteryCareFunction(), -1);

    service.Firmware().SetEnumerationValueText("Battery Health Manager",
                                               "Maximize my battery duration,*Let Norvik manage my battery health");
    // Filled by the call with the current option, without its asterisk.
    std::string select = "before";
    EXPECT_EQ(d.GetBatteryHealthManager(select), NORVIK_BAT_HEALTH_MAN_OPTIONS_BAT_NORVIK_MAN);
    EXPECT_EQ(select, "Let Norvik manage my battery health");

    // The index picks a pair: 0 finds 00 and is false, 1 finds 01 and is true, 2 has no pair and
    // is false.
    service.Firmware().SetEnumerationValueText("Batt_LTemp", "A 00 B 01");
    EXPECT_TRUE(d.GetBatteryLowTemp(1));
    EXPECT_FALSE(d.GetBatteryLowTemp(0));
    EXPECT_FALSE(d.GetBatteryLowTemp(2));

    EXPECT_EQ(LogEntries(), (std::vector<std::string>{
                                "Battery Care Function section was set to 80.\n",
                                "Count: 0 BHM Entry: Maximize my battery duration,*Let Norvik manage my battery health\n",
                                "Battery Health Manager section was set to Let Norvik manage my battery health\n",
                            }));

    // All four readers depend on command 32, the battery count included, and each has its own
    // fallback: -1, unknown, false and 0.
    service.Knobs().SetCommandStatus(std::string(kSysInfo), "WMIService", 32, 0x20000001);
    EXPECT_EQ(d.GetBatteryCareFunction(), -1);
    EXPECT_EQ(d.GetBatteryHealthManager(select), NORVIK_BAT_HEALTH_MAN_OPTIONS_BAT_UNKNOWN);
    EXPECT_FALSE(d.GetBatteryLowTemp(1));
    EXPECT_EQ(d.GetSupportedBatteryCount(), 0u);
    const auto entries = LogEntries();
    // The log still holds the entries from above, so only the last four are compared, in call
    // order.
    EXPECT_EQ(std::vector<std::string>(entries.end() - 4, entries.end()),
              (std::vector<std::string>{"GetBatteryCareFunction not found. \n", "GetBatteryHealthManager not found. \n",
                                        "GetBatteryLowTemp not found.\n",
                                        "GetSupportedBatteryCount() threw an exception \n"}));
}

TEST_F(DiagnosticsPlatformQueryTest, BatteryCounts)
{
    const Diagnostics d;
    // PNP0C0A is the ACPI id of a battery and ACPI0003 that of a power adapter, so two of the
    // three devices count.
    service.Firmware().SetPnpDevices({"ACPI\\PNP0C0A\\1", "ACPI\\ACPI0003\\2", "ACPI\\PNP0C0A\\2"});
    EXPECT_EQ(d.GetSupportedBatteryCount(), 2u);
    EXPECT_EQ(LogEntries(), (std::vector<std::string>{"Found WMI Entry: ACPI\\PNP0C0A\\1\n",
                                                      "Found WMI Entry: ACPI\\PNP0C0A\\2\n"}));

    // This count does not follow the device list above: it is 1 where the other is 2. It also
    // passes an enumeration error on to the caller instead of returning 0.
    EXPECT_EQ(d.GetBatteriesDetectedAsync().get(), 1);
    Platform::Power::SetBatteryDeviceEnumerationFailsForTest(true);
    EXPECT_THROW(d.GetBatteriesDetectedAsync().get(), Platform::Power::DeviceEnumerationError);
}

TEST_F(DiagnosticsPlatformQueryTest, SmbiosIdentityAndFamily)
{
    auto& smbios = service.Smbios();
    smbios.Clear();
    // The data leaves out the 4-byte SMBIOS header, so offset 5 of the structure is index 1 and
    // offset 26 is index 22. The byte stored there is the number of a string counted from 1:
    // system[22] = 2 picks the second string.
    std::vector<std::uint8_t> bios(20, 0);
    bios[1] = 1; // version at offset 5
    smbios.Add(0, bios, {"N1.2.3"});
    std::vector<std::uint8_t> system(23, 0);
    system[1] = 1;  // product at offset 5
    system[22] = 2; // family at offset 26
    smbios.Add(1, system, {"Norvik Book 14", "6f1d_csnbk1 Consumer"});
    std::vector<std::uint8_t> board(10, 0);
    board[1] = 1;
    smbios.Add(2, board, {"8A3C"});

    const Diagnostics d;
    d.GetSMBIOSInformation();
    // The results are kept in static members, which is why the failed read further down can be
    // seen to leave the old value.
    EXPECT_EQ(Diagnostics::SystemID, "8A3C");
    // The family text is cut at the space and put in upper case: "6f1d_csnbk1 Consumer" becomes
    // "6F1D_CSNBK1".
    EXPECT_EQ(Diagnostics::FamilyID, "6F1D_CSNBK1");
    EXPECT_EQ(Diagnostics::FamilyType, NORVIK_FAMILY_CONSUMER_NB);
    EXPECT_EQ(LogEntries(), (std::vector<std::string>{"SystemID: 8A3C\n", "BIOS Revision: N1.2.3\n",
                                                      "Product Name: Norvik Book 14\n", "FamilyID: 6F1D_CSNBK1\n",
                                                      "FamilyType: 2 - Family Consumer Notebook.\n"}));
    // The id is compared with case: "8A3C" matches and "8a3c" does not.
    EXPECT_TRUE(d.IsWendrelCPC(Diagnostics::SystemID));
    EXPECT_FALSE(d.IsWendrelCPC("8a3c"));

    // Starts a new log, so that the first entry below comes from the failing read.
    std::filesystem::remove(LogPath());
    service.Knobs().SetCommandStatus(std::string(kSysInfo), "SMBiosService", std::nullopt, 0x10000001);
    d.GetSMBIOSInformation();
    EXPECT_EQ(Diagnostics::SystemID, "8A3C") << "a failed read keeps the value";
    EXPECT_EQ(LogEntries().front(), "GetSystemID() threw an exception \n");

    EXPECT_EQ(d.GetFamilyType("CRB"), NORVIK_FAMILY_MAX);
    std::filesystem::remove(LogPath());
    d.LogFamilyNameString(NORVIK_FAMILY_JUVRIK);
    EXPECT_EQ(LogEntries(), std::vector<std::string>{"FamilyType: 11 - Family Unknown.\n"});
}

TEST_F(DiagnosticsPlatformQueryTest, PeakShiftWindowOfToday)
{
    // 2024-03-02 is a Saturday: the seventh window, 14:05 to 15:00.
    Bytes schedule(128, 0xFF);
    // One leading byte is followed by four bytes per weekday, Sunday first. Saturday has index 6,
    // so its window starts at 1 + 4 * 6 = 25; the other days keep 0xFF and have no window.
    schedule[0] = 0;
    // Hours and minutes are binary-coded decimal: 0x14 0x05 is 14:05, not 20:05.
    const Bytes window{0x14, 0x05, 0x15, 0x00};
    std::copy(window.begin(), window.end(), schedule.begin() + 1 + 4 * 6);
    service.Firmware().SetBiosWmiBuffer(1, 54, schedule);

    const Diagnostics d;
    // Exactly the start minute, which already counts as inside.
    SetLocalTime({2024, 3, 2, 14, 5, 0});
    EXPECT_TRUE(d.IfInPeakshift());
    EXPECT_EQ(LogEntries(), (std::vector<std::string>{"Peakshift WeekDay: Saturday\n", "Peakshift StartTime: 14:05\n",
                                                      "Peakshift StopTime: 15:00\n", "InPeakshift?: True\n"}));
    // One second after the stop time is outside.
    SetLocalTime({2024, 3, 2, 15, 0, 1});
    EXPECT_FALSE(d.IfInPeakshift());
    SetLocalTime({2024, 3, 3, 14, 30, 0});
    EXPECT_FALSE(d.IfInPeakshift()) << "Sunday has no window";

    // When the schedule cannot be read, the answer is false and the log gets an error line
    // followed by the result line.
    service.Knobs().SetCommandStatus(std::string(kSysInfo), "WMIService", 2, 0x20000001);
    std::filesystem::remove(LogPath());
    EXPECT_FALSE(d.IfInPeakshift());
    const auto entries = LogEntries();
    // Ends the test on a wrong count, since the lines below index both entries.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].rfind("CheckIfInPeakshift ERROR: ", 0), 0u) << entries[0];
    EXPECT_EQ(entries[1], "InPeakshift?: False\n");
}

TEST_F(DiagnosticsPlatformQueryTest, LabelsAndStatusWord)
{
    const Diagnostics d;
    // The marker is found inside the label, not only at its start. A label without it gives 0, and
    // a missing label throws.
    EXPECT_EQ(d.NonNorvikBatteryDetection(std::string("xxCTNX-RPL-02")), 1);
    EXPECT_EQ(d.NonNorvikBatteryDetection(std::string("CT0123456789AB")), 0);
    EXPECT_THROW(d.NonNorvikBatteryDetection(std::nullopt), std::invalid_argument);

    // 0x006F sets bits 0 to 3, 5 and 6. Bit 6 is logged as discharging and bit 5 as fully charged;
    // the low four bits add no line.
    d.DumpStatusWordToLog(0x006F);
    EXPECT_EQ(LogEntries(), (std::vector<std::string>{"   BATT_STATUS_DISCHARGING - Bit Set \n",
                                                      "   BATT_STATUS_FULLY_CHARGED - Bit Set \n"}));
}

} // namespace
} // namespace Norvik::Zodado::Client::Testing
