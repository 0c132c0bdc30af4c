/*
 * Checks what the battery-health selections of BatteryChargeViewModel write to the firmware, and
 * which stored flags, background tasks and engine commands change along with them. A test puts the
 * firmware on an option set, usually gives the model the matching biosType, runs a selection to
 * its end and reads the firmware and the settings back. The wording written has to belong to the
 * firmware's option set. The last two tests close the in-process road and let a scripted component
 * answer, since there the reply to a write decides whether it counts as done.
 */
#include "Norvik.AmporaClientLibrary/tests/BatteryChargeTestSupport.h"

#include "Platform/winrt/ToastNotifications.h"

#include <pugixml.hpp>

namespace Norvik::AmporaClientLibrary::Testing {
namespace {

using namespace std::chrono_literals;

// A selection can return while writes it started are still running. Settle sends one more read and
// waits for it, ignoring the value; call it before checking firmware state that such a write
// changes.
class ChargeChangesTest : public BatteryChargeTest {
protected:
    // Detached writes have ended once the service has nothing left to answer.
    void Settle() { (void)AppServiceAccess::Instance().ServiceGetKrel("PowerControl.DeviceMode").get(); }
};

TEST_F(ChargeChangesTest, MaximizeSwitchesPeakShiftAndIntelligentChargingOffAndReadsBackAsMaximize)
{
    StartEngine();
    UseOptionSet(2);
    // Peak shift and both stored switches start switched on, so each "false" checked below is a
    // change made by the selection.
    WritePeakShift(true);
    SetLocal("PeakShift_Enabled", "true");
    SetLocal("ICS_ToggleStatus", "true");
    // No exchange with the engine is marked as pending. While one is, a switch-off only stores its
    // flag, and the "-disable" expected below would not be sent.
    SetLocal("IsCommunicationOngoing", "false");
    BatteryChargeViewModel model;
    model.biosType = 2;
    model.isICSSupported = true;
    EXPECT_TRUE(model.SetMaximizeBatteryHealthSelection().get());
    // The blanking of the peak-shift week may still be under way when the selection has answered.
    Settle();
    EXPECT_FALSE(PeakShiftHoldsTime());
    ASSERT_TRUE(model.currentDataForPeakShift.has_value());
    EXPECT_TRUE(model.currentDataForPeakShift->Sunday->Timespan.has_value()); // seven empty timespans
    EXPECT_EQ(Setting("PeakShift_Enabled"), "false");
    EXPECT_EQ(Setting("ICS_ToggleStatus"), "false");
    EXPECT_EQ(HealthValue(), "Maximize Battery Health");
    EXPECT_EQ(model.DataIn, "Maximize Battery Health");
    EXPECT_EQ(model.GetCurrentBatteryModeSelection().get(), 0);
    // The engine records its exchange on its own time, so the test waits up to a second before
    // reading the commands.
    ASSERT_TRUE(engine.WaitForExchanges(1, 1000ms));
    EXPECT_EQ(EngineCommands(), (std::vector<std::string>{"-disable"}));
}

TEST_F(ChargeChangesTest, EachSelectionWritesItsOptionSetsWording)
{
    struct Case {
        int set;
        bool maximize;
        const char* written;
    };
    // Sets differ in wording: set 1 takes "Maximize my battery health", while set 3 appends
    // "Management". For minimize, sets 2 and 3 share one text.
    for (const Case& c : {Case{1, true, "Maximize my battery health"}, Case{3, true, "Maximize Battery Health Management"},
                          Case{3, false, "Minimize Battery Health Management"},
                          Case{2, false, "Minimize Battery Health Management"}}) {
        SCOPED_TRACE(c.written);
        UseOptionSet(c.set);
        BatteryChargeViewModel model;
        model.biosType = c.set;
        EXPECT_TRUE((c.maximize ? model.SetMaximizeBatteryHealthSelection() : model.SetMinimizeBatteryHealthSelection()).get());
        EXPECT_EQ(HealthValue(), c.written);
    }
}

TEST_F(ChargeChangesTest, WithoutAnOptionSetTheFirmwaresOwnValueIsWrittenAndWithoutOneNothing)
{
    UseOptionSet(3);
    BatteryChargeViewModel model;
    // 0 stands for no known option set. The wording then follows from the value the firmware
    // holds, so minimize still writes the text that set 3 accepts.
    model.biosType = 0;
    EXPECT_TRUE(model.SetMinimizeBatteryHealthSelection().get());
    EXPECT_EQ(HealthValue(), "Minimize Battery Health Management");
    EXPECT_TRUE(model.SetYourBatterySchedulerSelection().get());
    EXPECT_EQ(HealthValue(), "Let Norvik Manage My Battery Health");

    SetLocal("PeakShift_Enabled", "false");
    UseOptionSet(0, "Balanced"); // no value of the table
    BatteryChargeViewModel unknown;
    EXPECT_EQ(unknown.biosType, 0);
    // Counting the writes also catches one that was sent but refused, which comparing the value
    // with "Balanced" would miss.
    const auto writesBefore = service.Firmware().Writes().size();
    EXPECT_FALSE(unknown.SetMaximizeBatteryHealthSelection().get());
    EXPECT_FALSE(unknown.SetYourBatterySchedulerSelection().get());
    EXPECT_EQ(HealthValue(), "Balanced");
    EXPECT_EQ(service.Firmware().Writes().size(), writesBefore);
    EXPECT_FALSE(unknown.DataIn.has_value());
}

TEST_F(ChargeChangesTest, OwnScheduleRegistersThePeakShiftTaskEvenWithoutIntelligentCharging)
{
    UseOptionSet(1);
    // Registered beforehand so that its absence at the end shows the selection removed it.
    CommonViewModel::RegisterICSTask();
    BatteryChargeViewModel model;
    model.biosType = 1;
    EXPECT_TRUE(model.SetYourBatterySchedulerSelection().get());
    EXPECT_EQ(HealthValue(), "Let Norvik manage my battery charging");
    EXPECT_TRUE(HasPeakShiftTask());
    EXPECT_FALSE(HasAnyIcsTask());
    EXPECT_EQ(Setting("PeakShift_Enabled"), "true");
}

TEST_F(ChargeChangesTest, MakerManagedOnTheAppServiceRoadLeavesIntelligentChargingAlone)
{
    CloseInProcessRoad();
    // A write answers with the value read back, as the component does.
    ScriptedDesktopComponent component([](const Platform::ValueSet& request) {
        // Echoes the value of the request, so the read-back matches and the selection is taken as
        // accepted.
        Platform::ValueSet reply;
        reply.Insert("response", request.TryGetString("setvalue").value_or(""));
        reply.Insert("qev", std::string("False"));
        return reply;
    });
    BatteryChargeViewModel model;
    // Support is switched on, so a lack of support cannot be the reason why intelligent charging
    // is left alone.
    model.isICSSupported = true;
    EXPECT_TRUE(model.SetLetNorvikManageMyBatterySelection().get());
    EXPECT_EQ(Setting("ICSChanged"), "false");
    EXPECT_EQ(Setting("ICS_ToggleStatus"), "false");
    EXPECT_TRUE(EngineCommands().empty());
}

TEST_F(ChargeChangesTest, AWriteTheComponentAnswersWithAnotherValueIsNotTaken)
{
    CloseInProcessRoad();
    // The firmware kept its value: the component reads back the old one, or nothing.
    std::string readBack;
    // The script captures readBack by reference, so one component serves both passes and answers
    // with whatever the loop has set last.
    ScriptedDesktopComponent component([&](const Platform::ValueSet&) {
        Platform::ValueSet reply;
        reply.Insert("response", readBack);
        reply.Insert("qev", std::string("False"));
        return reply;
    });
    for (const char* answer : {"Balanced", ""}) {
        SCOPED_TRACE(answer);
        readBack = answer;
        SetLocal("PeakShift_Enabled", "true");
        BatteryChargeViewModel model;
        model.biosType = 2;
        EXPECT_FALSE(model.SetMaximizeBatteryHealthSelection().get());
        EXPECT_FALSE(model.SetMinimizeBatteryHealthSelection().get());
        // Let-Norvik says so apart from its other failures, and leaves the rest alone.
        SetLocal("PeakShift_Enabled", "true");
        // Maximize and minimize report a refused value as false; this selection throws
        // SettingRefused instead, so a caller has to handle both forms. The flag is set anew
        // before the call because the two selections above may have changed it.
        EXPECT_THROW(model.SetLetNorvikManageMyBatterySelection().get(), KRELAccess::SettingRefused);
        EXPECT_EQ(Setting("PeakShift_Enabled"), "true");
    }
}

} // namespace
} // namespace Norvik::AmporaClientLibrary::Testing
