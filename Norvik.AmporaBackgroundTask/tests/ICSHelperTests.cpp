/*
 * Exercises ICSHelper against the simulated firmware, engine, battery and task registry. The
 * helper is used in steps: GetPowerValue loads the charging week into it, and DelayICS then moves
 * the starts picked by the static timing flags and writes the week back. Other tests follow the
 * switch being turned off, the registration of the two delay tasks, and the toasts shown at once
 * or scheduled. Each group's SetUp prepares the state its checks are measured against, so a change
 * there can alter what a test proves.
 */
#include "Norvik.AmporaBackgroundTask/Helpers/ICSHelper.h"
#include "Norvik.AmporaBackgroundTask/tests/BackgroundTestSupport.h"
#include "Platform/core/ConsoleOutput.h"
#include "Platform/power/AggregateBattery.h"
#include "Platform/power/PowerManager.h"
#include "Platform/winrt/Culture.h"
#include "Platform/winrt/NotificationRecord.h"
#include "Simulators/ics_engine/IcsEngine.h"

namespace Norvik::AmporaBackgroundTask::Testing {
namespace {

using Helpers::ICSConstants;
using Helpers::ICSHelper;
using Platform::Power::BatteryReport;

// Name of the one-shot task that waits for a window's start.
constexpr const char* kDelayTask = "DelayECStartupIfUserPresent";
// Name of the repeating task that takes the one-shot's place once a start has been delayed.
constexpr const char* kRepeatTask = "StartECDelayProcessTask";

// 25250 of 50000 is 50.5 percent and gives 50, while 25750 is 51.5 and gives 52: a half goes to
// the even side. 25350 is 50.7 and rounds to 51 as usual. A missing capacity or a full capacity of
// 0 gives -1, so no division by zero takes place.
TEST(BatteryPercentTest, HalvesGoToTheEvenNeighbourAndUnknownsGiveMinusOne)
{
    // A plain test has no fixture to set up a state root, so it holds one of its own until it
    // ends.
    const Platform::Testing::TempStateRoot root;
    struct Case {
        std::optional<std::int32_t> remaining, full;
        double expected;
    };
    for (const Case c : {Case{25250, 50000, 50}, Case{25350, 50000, 51}, Case{25750, 50000, 52},
                         Case{50000, 50000, 100}, Case{std::nullopt, 50000, -1}, Case{100, std::nullopt, -1},
                         Case{100, 0, -1}}) {
        BatteryReport report;
        report.RemainingCapacityInMilliwattHours = c.remaining;
        report.FullChargeCapacityInMilliwattHours = c.full;
        Platform::Power::SetAggregateBatteryReportForTest(report);
        EXPECT_EQ(ICSHelper::GetBatteryPercentage(), c.expected);
    }
}

class ICSHelperTest : public FirmwareBackgroundTest {
protected:
    void TearDown() override
    {
        // The culture applies to the whole process and one test changes it to Finnish, so it is
        // put back for the tests that follow.
        ASSERT_TRUE(Platform::SetCurrentCulture("en-US"));
        FirmwareBackgroundTest::TearDown();
    }
};

// Half an hour after 23:45 is 00:15 on Wednesday, but the time goes into Tuesday's first start,
// the day on which the delay was asked for. Finnish writes times with a dot, so the test also
// proves that the text for the firmware does not follow the culture.
TEST_F(ICSHelperTest, DelayAt2345WritesTomorrowsQuarterPastMidnightWithAColonInAnyCulture)
{
    ASSERT_TRUE(Platform::SetCurrentCulture("fi-FI"));
    SetLocalTime(2, 23, 45); // a Tuesday
    WriteWeek({{"Tuesday", {"22:00", "23:50", nullptr, nullptr}}, {"Monday", {"01:00", "02:00", nullptr, nullptr}}});
    ICSHelper helper;
    // DelayICS works on the week held by the helper, so that week has to be loaded first.
    helper.GetPowerValue().get();
    // Set by hand here; in use the data collection task sets it when it finds the first window
    // ahead.
    ICSConstants::enableFirstTiming = true;
    helper.DelayICS().get();
    const auto week = ReadWeek();
    EXPECT_EQ(week.at("Tuesday"), (std::array<std::string, 4>{"00:15", "23:50", "", ""}));
    EXPECT_EQ(week.at("Monday"), (std::array<std::string, 4>{"01:00", "02:00", "", ""}));
    EXPECT_TRUE(HasTask(kRepeatTask));
}

// At 14:05 a delayed start becomes 14:35. With only the second flag set, 21:00 is replaced and
// 14:20 stays, even though the new start falls inside the first window. Setting the first flag too
// moves the first start as well, and the second is written again with the same 14:35.
TEST_F(ICSHelperTest, DelayMovesTheSecondStartOnlyWithTheSecondFlag)
{
    SetLocalTime(2, 14, 5);
    WriteWeek({{"Tuesday", {"14:20", "18:00", "21:00", "23:00"}}});
    ICSHelper helper;
    helper.GetPowerValue().get();
    ICSConstants::enableSecondTiming = true;
    helper.DelayICS().get();
    EXPECT_EQ(ReadWeek().at("Tuesday"), (std::array<std::string, 4>{"14:20", "18:00", "14:35", "23:00"}));
    ICSConstants::enableFirstTiming = true;
    helper.DelayICS().get();
    EXPECT_EQ(ReadWeek().at("Tuesday"), (std::array<std::string, 4>{"14:35", "18:00", "14:35", "23:00"}));
}

TEST_F(ICSHelperTest, ARefusedWriteIsLoggedAndKeepsTheWeekAsRead)
{
    WriteWeek({{"Monday", {"01:00", "02:00", nullptr, nullptr}}});
    ICSHelper helper;
    helper.GetPowerValue().get();
    ASSERT_TRUE(helper.GetPeakValue);
    const auto before = *helper.GetPeakValue;
    // "nine" and "ten" are not times of day, so the request is refused on its way to the firmware.
    helper.SetPeakValueForICS.emplace().Input.emplace().Data.emplace().Monday.emplace().Timespan =
        Helpers::PowerControlICS::Timespan{"nine", "ten", std::nullopt, std::nullopt};
    helper.SetPowerValueForICS().get();
    std::vector<std::string> lines;
    for (const auto& message : DebugMessages()) {
        // The access object writes log lines of its own, so only those with the helper's prefix
        // are counted.
        if (message.starts_with("SetPowerValueForICS")) {
            lines.push_back(message);
        }
    }
    EXPECT_EQ(lines.size(), 1u);
    // The refused request must not leak into the helper's copy of the week either, since later
    // delays start from that copy.
    EXPECT_EQ(helper.GetPeakValue->Output->Data->Monday->Timespan->Start1, "01:00");
    EXPECT_EQ(ReadWeek().at("Monday")[0], "01:00");
}

// Only Sunday's second window is filled, so looking at the first window or at the current day
// alone would miss it.
TEST_F(ICSHelperTest, AChargingWeekIsSetWhenAnyOfItsTimesIsPresent)
{
    ICSHelper helper;
    EXPECT_FALSE(helper.CheckIfICSIsSet().get());
    WriteWeek({{"Sunday", {nullptr, nullptr, "04:00", "05:00"}}});
    EXPECT_TRUE(helper.CheckIfICSIsSet().get());
}

TEST_F(ICSHelperTest, AnUnreadableWeekIsToldOnTheConsoleOnlyAndKeepsTheWeekBefore)
{
    WriteWeek({{"Monday", {"01:00", "02:00", nullptr, nullptr}}});
    ICSHelper helper;
    helper.GetPowerValue().get();
    ASSERT_TRUE(helper.currentData);
    // Makes the firmware command fail with status 5, so the next read brings back a reply without
    // a document.
    service.Knobs().SetCommandStatus("NorvikSysInfoRpcEndpoint", "WMIService", std::nullopt, 5);
    Platform::Testing::CaptureConsoleLines();
    // Taken before the failing read, because the log already holds lines from the earlier calls;
    // the count must not grow.
    const auto logged = DebugMessages().size();
    helper.GetPowerValue().get();
    EXPECT_EQ(Platform::Testing::CapturedConsoleLines(),
              std::vector<std::string>{"the document is not well-formed: No document element found"});
    EXPECT_EQ(DebugMessages().size(), logged);
    // The week from the first read is still there: a failed read neither clears nor replaces it.
    ASSERT_TRUE(helper.currentData);
    EXPECT_EQ(helper.currentData->Monday->Timespan->Start1, "01:00");
}

// Starts from everything that switching off has to undo: a window in both weeks, a finished
// collection and four registered tasks. The engine runs too, since switching off sends it a
// message.
class SchedulersOffTest : public ICSHelperTest {
protected:
    void SetUp() override
    {
        // The base SetUp has to come first, as WriteWeek below needs the simulated service.
        ICSHelperTest::SetUp();
        engine_.SetConfig({});
        ASSERT_TRUE(engine_.Start());
        SetLocal("ICS_Supported", "true");
        SetLocal("IHS_Supported", "true");
        SetLocal("DataCollectionDone", "Once");
        WriteWeek({{"Monday", {"01:00", "02:00", "13:00", "14:00"}}});
        WriteWeek({{"Friday", {"03:00", "04:00", nullptr, nullptr}}}, true);
        // All four share one entry point and trigger, because the tests look only at whether a
        // name is still registered.
        for (const char* name : {"DataCollectionMonitoringTask", "ICSPowerStateChanged", kRepeatTask,
                                 "BatteryTriggeredPMNotificationService"}) {
            Platform::Background::BackgroundTaskBuilder builder;
            builder.Name = name;
            builder.TaskEntryPoint = "Norvik.AmporaBackgroundTask.MonitorDataCollectionActivity";
            builder.SetTrigger(Platform::Background::SystemTrigger{
                Platform::Background::SystemTriggerType::PowerStateChange, false});
            (void)builder.Register();
        }
    }
    void TearDown() override
    {
        engine_.Stop();
        ICSHelperTest::TearDown();
    }

    Simulators::IcsEngine::IcsEngine engine_;
};

// The second round, with the setting absent, finds the weeks blank and the tasks gone already. It
// must end in the same state without failing and still send its own "-disable", which makes two
// exchanges in all.
TEST_F(SchedulersOffTest, SwitchOffInAnyLetterCaseOrAbsentBlanksBothWeeksAndSwapsTheTasks)
{
    // The casts give both entries the type const char*, which the braced list needs; a bare
    // nullptr has another type.
    for (const char* toggle : {static_cast<const char*>("False"), static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(toggle ? toggle : "absent");
        if (toggle) {
            SetLocal("ICS_ToggleStatus", toggle);
        } else {
            Platform::ApplicationData::LocalSettings().Remove("ICS_ToggleStatus");
        }
        // Sleeps are recorded across rounds, so the 500 ms pause is searched for only after this
        // point.
        const auto sleepsBefore = TestClock().Sleeps().size();
        ICSHelper().CheckIfSchedulersAreDisabled().get();
        for (bool hibernate : {false, true}) {
            for (const auto& [day, times] : ReadWeek(hibernate)) {
                EXPECT_EQ(times, (std::array<std::string, 4>{"", "", "", ""})) << day;
            }
        }
        const auto sleeps = TestClock().Sleeps();
        ASSERT_GT(sleeps.size(), sleepsBefore);
        EXPECT_NE(std::find(sleeps.begin() + static_cast<long>(sleepsBefore), sleeps.end(),
                            std::chrono::milliseconds(500)),
                  sleeps.end());
        EXPECT_EQ(Local("DataCollectionDone"), "false");
        // The helper writes the lower-case value itself, whether the setting was "False" or
        // missing.
        EXPECT_EQ(Local("ICS_ToggleStatus"), "false");
        EXPECT_TRUE(HasTask("BatteryTriggeredVeskNotificationService"));
        for (const char* gone : {"DataCollectionMonitoringTask", "ICSPowerStateChanged", kRepeatTask,
                                 "BatteryTriggeredPMNotificationService"}) {
            EXPECT_FALSE(HasTask(gone)) << gone;
        }
    }
    ASSERT_TRUE(engine_.WaitForExchanges(2, std::chrono::milliseconds(1000)));
    EXPECT_EQ(engine_.Exchanges()[0].received, "-disable");
    EXPECT_EQ(engine_.Exchanges()[1].received, "-disable");
}

// The counterpart to the test above: with the toggle "true" the weeks, the setting, the tasks and
// the engine are all left alone.
TEST_F(SchedulersOffTest, SwitchOnDoesNothing)
{
    SetLocal("ICS_ToggleStatus", "true");
    ICSHelper().CheckIfSchedulersAreDisabled().get();
    EXPECT_EQ(ReadWeek().at("Monday")[0], "01:00");
    EXPECT_EQ(Local("DataCollectionDone"), "Once");
    EXPECT_TRUE(HasTask(kRepeatTask));
    EXPECT_TRUE(engine_.Exchanges().empty());
}

using RegistrationTest = FirmwareBackgroundTest;

// Requests of 0, 7 and -3 minutes are raised to 15, while 95 is kept. The tasks are not removed
// between rounds, so a count of 1 shows that each registration replaces the one before.
TEST_F(RegistrationTest, TheStartTimeTaskRunsOnceAfterAtLeastFifteenMinutes)
{
    for (const auto& [asked, expected] : {std::pair{0, 15u}, {7, 15u}, {-3, 15u}, {95, 95u}}) {
        ICSHelper().RegisterECStartTimeMonitoringBGTasks(asked);
        std::size_t count = 0;
        for (const auto& task : Platform::Background::BackgroundTaskRegistration::AllTasks()) {
            if (task.Name == kDelayTask) {
                ++count;
                EXPECT_EQ(task.Trigger.FreshnessTime, expected) << asked;
                EXPECT_TRUE(task.Trigger.OneShot);
                EXPECT_EQ(task.EntryPoint, "Norvik.AmporaBackgroundTask.DelayECStartupIfUserPresent");
                EXPECT_EQ(task.Conditions.size(), 1u);
            }
        }
        EXPECT_EQ(count, 1u);
    }
}

// Registering the repeating task, due every 30 minutes, removes the one-shot. A second
// registration leaves the existing one in place, as its unchanged TaskId proves; a new
// registration would start the interval over.
TEST_F(RegistrationTest, TheRepeatingTaskIsKeptAndTheOneShotRemoved)
{
    ICSHelper().RegisterECStartTimeMonitoringBGTasks(20);
    ICSHelper::RegisterECDelayTimeMonitoringBGTasks();
    const auto first = Task(kRepeatTask);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Trigger.FreshnessTime, 30u);
    EXPECT_FALSE(first->Trigger.OneShot);
    EXPECT_FALSE(HasTask(kDelayTask));
    ICSHelper::RegisterECDelayTimeMonitoringBGTasks();
    EXPECT_EQ(Task(kRepeatTask)->TaskId, first->TaskId);
}

// The first call finds nothing registered and must stay silent. The second finds a task whose name
// is not among those it removes, and must leave it registered.
TEST_F(RegistrationTest, RemovalMatchesNamesExactlyAndLogsNothingWhenNoneIsThere)
{
    ICSHelper::UnRegisterBackgroundICS();
    EXPECT_TRUE(DebugMessages().empty());
    Platform::Background::BackgroundTaskBuilder builder;
    builder.Name = "icsTimeZoneTaskName";
    builder.TaskEntryPoint = "Norvik.AmporaBackgroundTask.MonitorICSTimeZoneChangeEntryPoint";
    builder.SetTrigger(Platform::Background::SystemTrigger{Platform::Background::SystemTriggerType::TimeZoneChange});
    (void)builder.Register();
    ICSHelper::UnRegisterBackgroundICS();
    EXPECT_TRUE(HasTask("icsTimeZoneTaskName"));
}

// Starts on battery at 30000 of 50000, or 60 percent, so that neither mains power nor a full
// battery stops the check unless a test asks for it.
class PowerStateCheckTest : public FirmwareBackgroundTest {
protected:
    void SetUp() override
    {
        FirmwareBackgroundTest::SetUp();
        Platform::Power::SetPowerSupplyStatusForTest(Platform::Power::PowerSupplyStatus::NotPresent);
        BatteryReport report;
        report.RemainingCapacityInMilliwattHours = 30000;
        report.FullChargeCapacityInMilliwattHours = 50000;
        Platform::Power::SetAggregateBatteryReportForTest(report);
    }

    // Counts the whole record, so the tests compare running totals and not the toasts of a single
    // call.
    static std::size_t Toasts() { return Platform::Notifications::ReadNotificationRecord().Toasts.size(); }
};

// Noon lies between Monday's windows, so no toast appears, but the second flag is set because
// 13:00 is still ahead. At 14:00 the time is inside 13:00 to 15:00 and one toast is shown.
TEST_F(PowerStateCheckTest, OnBatteryInsideTodaysWindowTheToastIsShown)
{
    SetLocalTime(1, 12, 0); // a Monday
    WriteWeek({{"Monday", {"01:00", "03:00", "13:00", "15:00"}}});
    ICSHelper().ShowICSIsLimitingBatteryNotificationWhenPowerChanged().get();
    EXPECT_EQ(Toasts(), 0u);
    EXPECT_TRUE(ICSConstants::enableSecondTiming);
    SetLocalTime(1, 14, 0);
    ICSHelper().ShowICSIsLimitingBatteryNotificationWhenPowerChanged().get();
    const auto toasts = Platform::Notifications::ReadNotificationRecord().Toasts;
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_NE(toasts[0].Xml.find(ICSConstants::icsNotifOnStartTimeMessage()), std::string::npos);
    EXPECT_FALSE(ICSConstants::icsNotifOnStartTimeMessage().empty());
    EXPECT_NE(toasts[0].Xml.find("ms-winsoundevent:Notification.SMS"), std::string::npos);
}

// At 10:00 the window from 09:00 to 11:00 is open, so only the power state can hold the toast
// back: first mains power, then a battery at 100 percent.
TEST_F(PowerStateCheckTest, OnMainsOrFullOrAnUnreadableWeekNothingIsShown)
{
    SetLocalTime(1, 10, 0);
    WriteWeek({{"Monday", {"09:00", "11:00", nullptr, nullptr}}});
    Platform::Power::SetPowerSupplyStatusForTest(Platform::Power::PowerSupplyStatus::Adequate);
    ICSHelper().ShowICSIsLimitingBatteryNotificationWhenPowerChanged().get();
    // Back on battery, so that in the next call the full charge alone is the reason for showing
    // nothing.
    Platform::Power::SetPowerSupplyStatusForTest(Platform::Power::PowerSupplyStatus::NotPresent);
    BatteryReport full;
    full.RemainingCapacityInMilliwattHours = 50000;
    full.FullChargeCapacityInMilliwattHours = 50000;
    Platform::Power::SetAggregateBatteryReportForTest(full);
    ICSHelper().ShowICSIsLimitingBatteryNotificationWhenPowerChanged().get();
    EXPECT_EQ(Toasts(), 0u);
    // A level that cannot be read does not stop the check.
    Platform::Power::SetAggregateBatteryReportForTest({});
    // With an empty report the percentage is -1, which does not count as full, and the toast
    // appears.
    ICSHelper().ShowICSIsLimitingBatteryNotificationWhenPowerChanged().get();
    EXPECT_EQ(Toasts(), 1u);
}

// Of the four calls the first lies five minutes in the past, so it leaves a log line in place of a
// toast. The other three are kept, although two of them carry the same id.
TEST_F(PowerStateCheckTest, APastDeliveryIsNotScheduledAndLeavesOneLine)
{
    SetLocalTime(1, 10, 0);
    ICSHelper helper;
    const auto now = Helpers::LocalNow();
    helper.ScheduledNotificationICS(now - std::chrono::minutes(5), "soon", "ICSToastBeforeStart", "ICSToast111");
    helper.ScheduledNotificationICS(now + std::chrono::minutes(5), "soon", "ICSToastBeforeStart", "ICSToast111");
    helper.ScheduledNotificationICS(now + std::chrono::minutes(50), "later", "ICSToastBeforeStart", "ICSToast111");
    helper.ScheduledNotificationICS(now + std::chrono::minutes(50), "other", "other", "other");
    const auto messages = DebugMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].starts_with("ICSHelper + ScheduledNotificationICS")) << messages[0];
    auto scheduled = Platform::Notifications::ReadNotificationRecord().ScheduledToasts;
    ASSERT_EQ(scheduled.size(), 3u);
    // The first kept toast is the one due in five minutes, since the past one never entered the
    // record.
    EXPECT_EQ(scheduled[0].SnoozeIntervalSeconds, 60u);
    EXPECT_EQ(scheduled[0].MaximumSnoozeCount, 1u);
    EXPECT_EQ(scheduled[0].Tag, "ICSToastBeforeStart");
    EXPECT_NE(scheduled[0].Xml.find(">soon<"), std::string::npos);
    EXPECT_NE(scheduled[0].Xml.find("displayTimestamp"), std::string::npos);
    // Removes both toasts with that id in one call and leaves the one named "other".
    helper.UnScheduledNotificationICS("ICSToast111");
    scheduled = Platform::Notifications::ReadNotificationRecord().ScheduledToasts;
    ASSERT_EQ(scheduled.size(), 1u);
    EXPECT_EQ(scheduled[0].Id, "other");
    // 590 minutes before 10:00 is 00:10, and the half hour taken off crosses midnight to 23:40 of
    // the day before.
    EXPECT_EQ(Helpers::FormatHourMinute(ICSHelper::SubtractTimeFromStart(now - std::chrono::minutes(590))), "23:40");
}

} // namespace
} // namespace Norvik::AmporaBackgroundTask::Testing
