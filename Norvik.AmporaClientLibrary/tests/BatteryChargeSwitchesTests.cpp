/*
 * Tests switching intelligent charging on and off, with and without an engine that takes the
 * "-sanity" and "-disable" commands. The calls share state through the stored key
 * IsCommunicationOngoing: a successful switch-on leaves it "true", and while it is, another
 * switch-on answers at once and a switch-off only stores the flag. Each test therefore starts with
 * it "false". Where no engine runs, the test clock advances by itself so that time-outs pass;
 * where one runs, tests wait for its exchanges before reading its commands.
 */
#include "Norvik.AmporaClientLibrary/tests/BatteryChargeTestSupport.h"

#include "Platform/core/ConsoleOutput.h"
#include "Platform/winrt/ToastNotifications.h"

#include <pugixml.hpp>

namespace Norvik::AmporaClientLibrary::Testing {
namespace {

using namespace std::chrono_literals;
using Platform::Notifications::ReadNotificationRecord;

class ChargeSwitchesTest : public BatteryChargeTest {
protected:
    void SetUp() override
    {
        BatteryChargeTest::SetUp();
        UseOptionSet(2);
        SetLocal("IsCommunicationOngoing", "false");
    }

    // Schedules a toast under the given id an hour ahead, so that it is still waiting, and not yet
    // shown, when a test lists the schedule.
    static void Schedule(const char* id)
    {
        using namespace Platform::Notifications;
        ScheduledToastNotification toast(ToastNotificationManager::GetTemplateContent(ToastTemplateType::ToastText02),
                                         Platform::LocalDateTime::FromTimePoint(Platform::LocalDateTime::Now().ToTimePoint() + std::chrono::minutes(60)));
        toast.Id = id;
        ToastNotificationManager::CreateToastNotifier().AddToSchedule(toast);
    }

    static std::vector<std::string> ScheduledIds()
    {
        std::vector<std::string> ids;
        for (const auto& entry : ReadNotificationRecord().ScheduledToasts) {
            ids.push_back(entry.Id);
        }
        return ids;
    }
};

TEST_F(ChargeSwitchesTest, NoEngineGivesUpAfterItsTimeOutWithOneToastToTheSupportPage)
{
    TestClock().SetAutoAdvance(true);
    // Time is taken from the test clock, so the 3000 checked below are its milliseconds and not
    // real waiting.
    const auto start = TestClock().TickCount64();
    BatteryChargeViewModel model;
    EXPECT_FALSE(model.SetIntelligentChargeScheulerON().get());
    EXPECT_GE(TestClock().TickCount64() - start, 3000u);
    // The call fails, yet both switch keys stay "true"; only the pending mark is taken back, so a
    // later attempt is not held up.
    EXPECT_EQ(Setting("ICSChanged"), "true");
    EXPECT_EQ(Setting("ICS_ToggleStatus"), "true");
    EXPECT_EQ(Setting("IsCommunicationOngoing"), "false");
    const auto toasts = ReadNotificationRecord().Toasts;
    ASSERT_EQ(toasts.size(), 1u);
    // The toast is read as XML, so the order of attributes and the spacing do not matter to the
    // test.
    pugi::xml_document toast;
    ASSERT_TRUE(toast.load_string(toasts[0].Xml.c_str()));
    const auto root = toast.child("toast");
    EXPECT_STREQ(root.attribute("activationType").value(), "protocol");
    EXPECT_STREQ(root.attribute("launch").value(), "https://support.norvik.example/in-en");
    const auto texts = root.child("visual").child("binding").children("text");
    std::vector<std::string> lines;
    for (const auto& text : texts) {
        lines.push_back(text.text().get());
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"Intelligent charging could not be switched on.", "Click here for details."}));
    EXPECT_TRUE(toasts[0].Tag.empty());
}

TEST_F(ChargeSwitchesTest, AnOnWithTheEngineRegistersTheTasksAndHandsOverToTheDataCollection)
{
    StartEngine();
    // Registered first so that the exchange of peak-shift task for intelligent-charging tasks can
    // be seen.
    CommonViewModel::RegisterPeakShiftTask();
    BatteryChargeViewModel model;
    model.biosType = 2;
    EXPECT_TRUE(model.SetIntelligentChargeScheulerON().get());
    EXPECT_EQ(HealthValue(), "Let Norvik Manage My Battery Health");
    EXPECT_TRUE(HasIcsTasks());
    EXPECT_FALSE(HasPeakShiftTask());
    // Still "true" after the call has returned: the exchange now belongs to the data collection,
    // and this mark is what makes the second switch-on below return early.
    EXPECT_EQ(Setting("IsCommunicationOngoing"), "true");
    EXPECT_EQ(Setting("ICS_ToggleStatus"), "true");
    ASSERT_TRUE(engine.WaitForExchanges(1, 1000ms));
    EXPECT_EQ(EngineCommands(), (std::vector<std::string>{"-sanity"}));

    // Pending: the next switch-on answers at once and sends nothing.
    EXPECT_TRUE(model.SetIntelligentChargeScheulerON().get());
    EXPECT_EQ(EngineCommands().size(), 1u);
}

TEST_F(ChargeSwitchesTest, AReadBackOfAnotherValueFailsAndLeavesNoExchangePending)
{
    StartEngine();
    UseOptionSet(2, "Maximize Battery Health");
    CommonViewModel::RegisterPeakShiftTask();
    BatteryChargeViewModel model;
    model.biosType = 1; // its wording is refused: the firmware keeps maximize
    EXPECT_FALSE(model.SetIntelligentChargeScheulerON().get());
    EXPECT_EQ(HealthValue(), "Maximize Battery Health");
    // Unlike a missing engine, a refused value turns the switch back to "false" and leaves the
    // tasks as they were.
    EXPECT_EQ(Setting("ICS_ToggleStatus"), "false");
    EXPECT_TRUE(HasPeakShiftTask());
    EXPECT_FALSE(HasAnyIcsTask());
    EXPECT_EQ(Setting("IsCommunicationOngoing"), "false");

    // So a later switch-on tries again instead of answering true untried.
    model.biosType = 2;
    EXPECT_TRUE(model.SetIntelligentChargeScheulerON().get());
    // The failed attempt had already sent its command, so the second attempt brings the count to
    // two.
    EXPECT_EQ(EngineCommands().size(), 2u);
}

TEST_F(ChargeSwitchesTest, OffBlanksBothWeeksSwapsTheTasksAndTellsTheEngine)
{
    StartEngine();
    WriteWeek(true);
    WriteWeek(true, true);
    CommonViewModel::RegisterICSTask();
    // Two toasts with different id prefixes: the switch-off withdraws the ICSToast one and has to
    // leave the other scheduled.
    Schedule("ICSToast111");
    Schedule("KOVAToast222");
    SetLocal("DataCollectionDone", "MoreThanOnce");
    BatteryChargeViewModel model;
    model.isICSSupported = true;
    model.isIHSSupported = true;
    EXPECT_TRUE(model.SetIntelligentChargeScheulerOff().get());
    ASSERT_TRUE(engine.WaitForExchanges(1, 1000ms));
    EXPECT_EQ(EngineCommands(), (std::vector<std::string>{"-disable"}));
    (void)AppServiceAccess::Instance().ServiceGetKrel("PowerControl.DeviceMode").get();
    // The device-mode read above only waits for writes the switch-off left running; the engine's
    // exchange alone says nothing about the weeks being blanked.
    EXPECT_FALSE(WeekHoldsTime());
    EXPECT_FALSE(WeekHoldsTime(true));
    EXPECT_FALSE(HasAnyIcsTask());
    EXPECT_TRUE(HasPeakShiftTask());
    EXPECT_EQ(Setting("DataCollectionDone"), "false");
    EXPECT_EQ(Setting("ICS_ToggleStatus"), "false");
    EXPECT_EQ(ScheduledIds(), (std::vector<std::string>{"KOVAToast222"}));
}

TEST_F(ChargeSwitchesTest, OffWhileAnExchangeIsPendingOnlyStoresTheSwitch)
{
    StartEngine();
    WriteWeek(true);
    SetLocal("IsCommunicationOngoing", "true");
    SetLocal("ICS_ToggleStatus", "true");
    CommonViewModel::RegisterICSTask();
    BatteryChargeViewModel model;
    model.isICSSupported = true;
    // The answer is true although only the switch changed: the week keeps its time, the tasks stay
    // registered and the engine hears nothing. A caller cannot tell this from a complete
    // switch-off.
    EXPECT_TRUE(model.SetIntelligentChargeScheulerOff().get());
    EXPECT_EQ(Setting("ICS_ToggleStatus"), "false");
    EXPECT_TRUE(WeekHoldsTime());
    EXPECT_TRUE(HasIcsTasks());
    EXPECT_TRUE(EngineCommands().empty());
}

// The notice says a command went out: none without an engine to take it.
TEST_F(ChargeSwitchesTest, AnEngineCommandIsToldOnTheConsoleOnlyWhenTheEngineTookTheConnection)
{
    TestClock().SetAutoAdvance(true);
    Platform::Testing::CaptureConsoleLines();
    BatteryChargeViewModel model;
    EXPECT_FALSE(model.SetIntelligentChargeScheulerON().get());
    EXPECT_TRUE(model.SetIntelligentChargeScheulerOff().get());
    EXPECT_TRUE(Platform::Testing::CapturedConsoleLines().empty());
    // Self-advancing time serves only the time-outs without an engine. Left on, it could let a
    // time-out run down while the engine is still answering.
    TestClock().SetAutoAdvance(false);
    StartEngine();
    // The check is itself an exchange: it sends "-sanity", the first of the two commands expected
    // below.
    EXPECT_TRUE(BatteryChargeViewModel::IsICSServiceRunning());
    BatteryChargeViewModel::CreateNamedPipeClientOnDisablingICS().get();
    ASSERT_TRUE(engine.WaitForExchanges(2, 1000ms));
    EXPECT_EQ(Platform::Testing::CapturedConsoleLines(),
              (std::vector<std::string>{"Message sent -sanity", "Message sent -disable"}));
}

TEST_F(ChargeSwitchesTest, OffWithoutAnEngineStillSucceedsWithoutAToast)
{
    TestClock().SetAutoAdvance(true);
    BatteryChargeViewModel model;
    // A switch-off does not depend on the engine: without one it still returns true and shows no
    // toast, where a switch-on fails and shows one.
    EXPECT_TRUE(model.SetIntelligentChargeScheulerOff().get());
    EXPECT_TRUE(ReadNotificationRecord().Toasts.empty());
}

} // namespace
} // namespace Norvik::AmporaClientLibrary::Testing
