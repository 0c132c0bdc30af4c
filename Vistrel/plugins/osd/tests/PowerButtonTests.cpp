/*
 * Checks that the power button can be switched off and given back its former action through the
 * WMI power settings. DisablePowerButton records the current values in an XML file, sets them to 0
 * and activates the current plan; RestorePowerButton writes the recorded values back and activates
 * the plan again. The tests act on a simulated WMI repository, read the settings back from it, and
 * use injected faults to see what is traced, returned and saved. A second object stands for a
 * restart, since it shares only the file and the repository with the first.
 */
#include "Vistrel/plugins/osd/PowerButton.h"

#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"

#include "Platform/com/ComRuntime.h"
#include "Platform/core/DebugOutput.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/wmi/Wbem.h"
#include "Platform/wmi/WmiFaults.h"
#include "Platform/wmi/WmiRepository.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Lumira {
namespace {

using Platform::WmiRow;

constexpr std::string_view Power = "root\\CIMV2\\power";
constexpr std::string_view Folder = "C:\\ProgramData\\Lumira\\NKVL";

// Builds an instance id in the form the repository uses: the plan in braces, then AC or DC, then
// the setting. One plan therefore has two button entries.
std::string ButtonId(std::string_view plan, std::string_view supply)
{
    return "Microsoft:PowerSettingDataIndex\\{" + std::string(plan) + "}\\" + std::string(supply) +
           "\\{7648efa3-dd9c-4e3e-b566-50f929386280}";
}

class PowerButtonTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override
    {
        // Balanced by CoUninitialize in TearDown; COM has to be up before a test talks to WMI.
        ASSERT_EQ(Platform::CoInitializeEx(COINIT_MULTITHREADED), S_OK);
        product_.dataFolder = std::string(Folder);
        const auto folder = Platform::MapWindowsPath(Folder);
        ASSERT_TRUE(folder && Platform::CreateDirectoryChain(*folder));
        file_ = *folder / "PowerButtonConfig.xml";
    }
    void TearDown() override { Platform::CoUninitialize(); }

    // The machine's setting values by identifier.
    static std::map<std::string, std::int32_t> Settings()
    {
        std::map<std::string, std::int32_t> values;
        for (const auto& row : Platform::WmiClassRows(Power, "Win32_PowerSettingDataIndex").value_or(std::vector<WmiRow>{})) {
            const auto* id = Platform::FindWmiProperty(row, "InstanceID");
            const auto* value = Platform::FindWmiProperty(row, "SettingIndexValue");
            if (id && value) {
                // std::get throws when a property holds another type, so rows put in by a test
                // must carry the value as std::int32_t.
                values[std::get<std::string>(*id)] = std::get<std::int32_t>(*value);
            }
        }
        return values;
    }
    static std::int32_t Button(std::string_view supply)
    {
        // at() throws when the row is missing, so a lost setting ends the test instead of reading
        // as 0.
        return Settings().at(ButtonId("381b4222-f694-41f0-9685-ff5bb260df2e", supply));
    }

    Testing::PluginTestProduct product_;
    std::filesystem::path file_;
};

TEST_F(PowerButtonTest, ASwitchOffChangesBothInstancesOfTheOnePlanAndRecordsThem)
{
    PowerButton button(&product_);
    ASSERT_TRUE(button.DisablePowerButton());
    EXPECT_EQ(Button("AC"), 0);
    EXPECT_EQ(Button("DC"), 0);
    // The lid-close action is another setting and stays.
    for (const auto& [id, value] : Settings()) {
        if (id.find("5ca83367") != std::string::npos) {
            EXPECT_EQ(value, 1) << id;
        }
    }
    // One activation covers both changed instances; it is not repeated for each write.
    EXPECT_EQ(Platform::PowerPlanActivationsForTest().count, 1);
    const auto text = Platform::ReadWholeFile(file_);
    ASSERT_TRUE(text);
    std::size_t elements = 0;
    for (std::size_t at = text->find("<power_button>"); at != std::string::npos; at = text->find("<power_button>", at + 1)) {
        ++elements;
    }
    EXPECT_EQ(elements, 2u);
    // The file holds the value from before the switch-off, 1, and not the 0 just written.
    EXPECT_NE(text->find("<value value=\"1\" />"), std::string::npos) << *text;
}

TEST_F(PowerButtonTest, ARestoreAfterARestartPutsBackTheValuesOfTheFile)
{
    {
        PowerButton before(&product_);
        ASSERT_TRUE(before.DisablePowerButton());
    }
    PowerButton after(&product_);
    // The new object knows both settings before anything was switched off through it, so they can
    // only come from the file.
    EXPECT_EQ(after.Recorded().size(), 2u);
    ASSERT_TRUE(after.RestorePowerButton());
    EXPECT_EQ(Button("AC"), 1);
    EXPECT_EQ(Button("DC"), 1);
    EXPECT_EQ(Platform::PowerPlanActivationsForTest().count, 2);
}

// Recording the 0 of a button already switched off would make the restore
// leave it doing nothing; the user's own value outlives it.
TEST_F(PowerButtonTest, ASecondSwitchOffKeepsTheOriginalValues)
{
    PowerButton button(&product_);
    ASSERT_TRUE(button.DisablePowerButton());
    ASSERT_TRUE(button.DisablePowerButton());
    // The second call above relies on what the object remembers, this one on the file. In both
    // cases the settings already stand at 0, and the recorded 1 has to survive.
    PowerButton restarted(&product_);
    ASSERT_TRUE(restarted.DisablePowerButton());
    for (const auto& [id, value] : restarted.Recorded()) {
        EXPECT_EQ(value, 1) << id;
    }
    ASSERT_TRUE(restarted.RestorePowerButton());
    EXPECT_EQ(Button("AC"), 1);
    EXPECT_EQ(Button("DC"), 1);
}

TEST_F(PowerButtonTest, AValueTheUserChangedSinceIsRecordedAgain)
{
    PowerButton button(&product_);
    ASSERT_TRUE(button.DisablePowerButton());
    ASSERT_TRUE(button.RestorePowerButton());
    auto rows = *Platform::WmiClassRows(Power, "Win32_PowerSettingDataIndex");
    for (auto& row : rows) {
        for (auto& [name, value] : row) {
            if (name == "SettingIndexValue") {
                // Applies to every row, the lid-close action included. The restore before it ended
                // the first round, so the next switch-off must record 3; a kept record would bring
                // back 1.
                value = std::int32_t{3};
            }
        }
    }
    Platform::SetWmiClassForTest(Power, "Win32_PowerSettingDataIndex", rows);
    ASSERT_TRUE(button.DisablePowerButton());
    ASSERT_TRUE(button.RestorePowerButton());
    EXPECT_EQ(Button("AC"), 3);
}

TEST_F(PowerButtonTest, AnIsActiveThatIsNoBooleanIsTracedOnceAndTheNextPlanIsActivated)
{
    SetDebugLogLevel(DebugLogLevel);
    Platform::DebugCapture trace;
    // The first plan carries the integer 1 and the second a real boolean. Only the second counts
    // as active, and its path is the one activated.
    Platform::SetWmiClassForTest(Power, "Win32_PowerPlan",
                                 {WmiRow{{"InstanceID", std::string("Microsoft:PowerPlan\\{a}")}, {"IsActive", 1}},
                                  WmiRow{{"InstanceID", std::string("Microsoft:PowerPlan\\{b}")}, {"IsActive", true}}});
    PowerButton button(&product_);
    ASSERT_TRUE(button.activateCurrentPowerPlan());
    const auto lines = trace.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "[PowerButton::activateCurrentPowerPlan] failed. IsActive is not BOOL type.\n "),
              1);
    EXPECT_EQ(Platform::PowerPlanActivationsForTest().count, 1);
    EXPECT_EQ(Platform::PowerPlanActivationsForTest().lastPath, "Win32_PowerPlan.InstanceID=\"Microsoft:PowerPlan\\{b}\"");
}

TEST_F(PowerButtonTest, FailedWritesAreTracedAndThePlanIsStillActivated)
{
    SetDebugLogLevel(DebugLogLevel);
    Platform::DebugCapture trace;
    // Both steps fail for both instances: setting the property and saving the instance. Two traces
    // of each kind show that a failed first step does not skip the second, and the call still
    // answers true.
    Platform::SetWmiFaultForTest(Platform::WmiFault::Put, "SettingIndexValue");
    Platform::SetWmiFaultForTest(Platform::WmiFault::PutInstance);
    PowerButton button(&product_);
    ASSERT_TRUE(button.DisablePowerButton());
    const auto lines = trace.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Failed to disable power button."), 2);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Failed to update WMI instance."), 2);
    EXPECT_EQ(Platform::PowerPlanActivationsForTest().count, 1);
    EXPECT_EQ(Button("AC"), 1);
}

TEST_F(PowerButtonTest, WithoutWmiNothingChangesAndTheAnswerIsFalse)
{
    Platform::SetWmiFaultForTest(Platform::WmiFault::Connect);
    PowerButton button(&product_);
    EXPECT_FALSE(button.DisablePowerButton());
    EXPECT_FALSE(button.RestorePowerButton());
    EXPECT_FALSE(button.activateCurrentPowerPlan());
    EXPECT_FALSE(std::filesystem::exists(file_));
    // The connection fault has to go first, otherwise the call would end there and never reach the
    // failing query.
    Platform::ClearWmiFaultsForTest();
    Platform::SetWmiFaultForTest(Platform::WmiFault::Query, "Win32_PowerSettingDataIndex");
    EXPECT_FALSE(button.DisablePowerButton());
    EXPECT_EQ(Button("AC"), 1);
}

TEST_F(PowerButtonTest, AFailedSaveKeepsThePreviousFile)
{
    PowerButton button(&product_);
    ASSERT_TRUE(button.DisablePowerButton());
    const auto before = Platform::ReadWholeFile(file_);
    ASSERT_TRUE(button.RestorePowerButton());
    auto rows = *Platform::WmiClassRows(Power, "Win32_PowerSettingDataIndex");
    // A button entry of another plan gives the next save something new to write. Without it the
    // file could match its former content even if the save had gone through.
    rows.push_back({{"InstanceID", ButtonId("other", "AC")}, {"SettingIndexValue", std::int32_t{2}}});
    Platform::SetWmiClassForTest(Power, "Win32_PowerSettingDataIndex", rows);
    Platform::SetAtomicWriteFaultForTest(true);
    ASSERT_TRUE(button.DisablePowerButton());
    EXPECT_EQ(Platform::ReadWholeFile(file_), before);
}

TEST(PowerButtonConfigTest, TheFileReadsBackWhatWasWrittenAndSkipsWhatIsNoSetting)
{
    // The markup characters in the second key must be escaped on writing and restored on reading;
    // the negative value has to survive as well.
    const PowerButtonSettings settings{{"a\\{1}", 1}, {"b & <c>", -2}};
    EXPECT_EQ(ParsePowerButtonConfig(FormatPowerButtonConfig(settings)), settings);
    // Only the first element counts. The others fail on trailing text after the digits, a missing
    // key, a value of 2 to the power of 32, which does not fit 32 signed bits, and a different
    // element name. Several elements may stand side by side without a common root.
    const auto parsed = ParsePowerButtonConfig(R"(<power_button><key value="x"/><value value="3"/></power_button>
        <power_button><key value="no number"/><value value="3a"/></power_button>
        <power_button><value value="4"/></power_button>
        <power_button><key value="too big"/><value value="4294967296"/></power_button>
        <other><key value="y"/><value value="5"/></other>)");
    EXPECT_EQ(parsed, (PowerButtonSettings{{"x", 3}}));
    EXPECT_FALSE(ParsePowerButtonConfig(""));
    EXPECT_FALSE(ParsePowerButtonConfig("<power_button>"));
    // The tags are balanced, so unlike the unclosed element above this text is not refused for a
    // missing end tag.
    std::string deep;
    for (int i = 0; i < 300; ++i) {
        deep = "<a>" + deep + "</a>";
    }
    EXPECT_FALSE(ParsePowerButtonConfig(deep));
}

} // namespace
} // namespace Lumira
