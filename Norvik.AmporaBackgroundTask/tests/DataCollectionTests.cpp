/*
 * Runs the data collection task in a background host and checks what it leaves behind: toasts,
 * scheduled toasts, timing flags, registered tasks and local settings. Each test starts the
 * simulated engine, puts the settings and the firmware's week in place and then calls RunTask,
 * which returns once the runs on the host have ended. The settings PeakShift_Enabled,
 * ICS_ToggleStatus and DataCollectionDone decide which way the task takes. The clock stands at
 * Wednesday 21:00, so the windows' times have to be read against that hour.
 */
#include "Norvik.AmporaBackgroundTask/EntryPoints.h"
#include "Norvik.AmporaBackgroundTask/tests/BackgroundTestSupport.h"
#include "Platform/winrt/BackgroundTaskHost.h"
#include "Platform/winrt/NotificationRecord.h"
#include "Simulators/ics_engine/IcsEngine.h"
#include "Simulators/service/FirmwareState.h"

namespace Norvik::AmporaBackgroundTask::Testing {
namespace {

using Helpers::ICSConstants;
using Platform::Background::BackgroundTaskHost;
using namespace std::chrono_literals;

constexpr const char* kEntry = "Norvik.AmporaBackgroundTask.MonitorDataCollectionActivity";
// Serves both as the day offset from Sunday for SetLocalTime and as the day's index in the
// firmware's week buffer.
constexpr int kWednesday = 3;
constexpr std::int32_t kChargingWeekType = 88;

class DataCollectionTest : public FirmwareBackgroundTest {
protected:
    void SetUp() override
    {
        FirmwareBackgroundTest::SetUp();
        RegisterEntryPoints(host_);
        SetLocal("ICS_Supported", "true");
        SetLocal("ICS_ToggleStatus", "true");
        // At 21:00 a window starting at 22:00 is still ahead, and so is its notice at 21:30.
        SetLocalTime(kWednesday, 21, 0);
    }

    void TearDown() override
    {
        // Runs still in progress may be talking to the engine, so they are awaited before it
        // stops.
        ASSERT_TRUE(host_.WaitForAllRuns(1000ms));
        engine_.Stop();
        FirmwareBackgroundTest::TearDown();
    }

    // The reply is what the engine answers to an enable request. It is configured before Start so
    // that the first client already gets it.
    void StartEngine(std::string reply)
    {
        Simulators::IcsEngine::EngineConfig config;
        config.enableReply = std::move(reply);
        engine_.SetConfig(std::move(config));
        ASSERT_TRUE(engine_.Start());
    }

    void RunTask()
    {
        const auto run = host_.Run(kEntry);
        ASSERT_NE(run, nullptr);
        ASSERT_TRUE(run->WaitForCompletion(1000ms));
        // The task can set off further runs on the same host; without this wait the checks could
        // come before their effects.
        ASSERT_TRUE(host_.WaitForAllRuns(1000ms));
        EXPECT_FALSE(run->Failure());
    }

    static Platform::Notifications::NotificationRecord Notified()
    {
        return Platform::Notifications::ReadNotificationRecord();
    }

    BackgroundTaskHost host_;
    Simulators::IcsEngine::IcsEngine engine_;
};

// DataCollectionDone is "Once", which in TheFirstWeekIsAnnouncedOnceWithAnEmptyTitle leads to a
// request and a toast. Here neither happens and the setting stays, so it is the peak shift
// setting, accepted as "True" with a capital, that holds them back.
TEST_F(DataCollectionTest, WithPeakShiftInForceOnlyTheNotifierRuns)
{
    StartEngine("NA");
    SetLocal("PeakShift_Enabled", "True");
    SetLocal("DataCollectionDone", "Once");
    RunTask();
    EXPECT_TRUE(engine_.Exchanges().empty());
    EXPECT_EQ(Local("DataCollectionDone"), "Once");
    EXPECT_TRUE(Notified().Toasts.empty());
}

TEST_F(DataCollectionTest, WithTheSwitchOffEveryWayOutStartsTheSchedulersCheckButThePeakShiftBranchDoesNot)
{
    StartEngine("NA");
    SetLocal("ICS_ToggleStatus", "false");
    const std::array<std::string, 4> window{"22:00", "23:30", "", ""};
    WriteWeek({{"Wednesday", {"22:00", "23:30", nullptr, nullptr}}});
    SetLocal("PeakShift_Enabled", "true");
    // The switch is already off in this first run, yet the window survives: the peak shift branch
    // does not reach the check that blanks the weeks.
    RunTask();
    EXPECT_EQ(ReadWeek().at("Wednesday"), window);

    SetLocal("PeakShift_Enabled", "false");
    SetLocal("DataCollectionDone", "Never");
    RunTask();
    EXPECT_EQ(ReadWeek().at("Wednesday"), (std::array<std::string, 4>{"", "", "", ""}));
    const auto exchanges = engine_.Exchanges();
    ASSERT_FALSE(exchanges.empty());
    // Only the last exchange matters here, since the check on the switch comes at the end of the
    // run.
    EXPECT_EQ(exchanges.back().command, "-disable");
}

// "Once" means that a week has arrived but has not been announced. The run shows the toast and
// moves the setting on to "MoreThanOnce", which keeps a later run from announcing it again.
TEST_F(DataCollectionTest, TheFirstWeekIsAnnouncedOnceWithAnEmptyTitle)
{
    StartEngine("NA");
    SetLocal("DataCollectionDone", "Once");
    RunTask();
    ASSERT_EQ(engine_.Exchanges().size(), 1u);
    EXPECT_EQ(engine_.Exchanges()[0].command, "-enable");
    const auto toasts = Notified().Toasts;
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_NE(toasts[0].Xml.find("<text id=\"1\"></text>"), std::string::npos) << toasts[0].Xml;
    EXPECT_NE(toasts[0].Xml.find(ICSConstants::icsNotifBeforeStartTimeMessage()), std::string::npos);
    EXPECT_EQ(Local("DataCollectionDone"), "MoreThanOnce");
}

// A window at 22:00 is in the firmware in each round, so it is the setting that keeps the task
// quiet. The value "once" shows that the comparison with "Once" minds letter case.
TEST_F(DataCollectionTest, NoWeekInTheFirmwareYetMeansNoToastAndNoRequest)
{
    StartEngine("NA");
    for (const char* done : {"Never", "once", "false"}) {
        SCOPED_TRACE(done);
        SetLocal("DataCollectionDone", done);
        WriteWeek({{"Wednesday", {"22:00", "23:30", nullptr, nullptr}}});
        RunTask();
        EXPECT_TRUE(Notified().Toasts.empty());
        EXPECT_TRUE(Notified().ScheduledToasts.empty());
        EXPECT_FALSE(HasTask("DelayECStartupIfUserPresent"));
    }
}

// With the clock at 21:00 and a start at 22:00, the toast is due at 21:30. The first flag is set
// because the window ahead is the day's first, and the one-shot start task is registered for it.
TEST_F(DataCollectionTest, AWindowLaterTodayIsAnnouncedHalfAnHourAheadAndItsStartArmed)
{
    StartEngine("NA");
    ASSERT_TRUE(host_.ServeAppService("ICSService", "Norvik.AmporaBackgroundTask.ICSService"));
    SetLocal("DataCollectionDone", "MoreThanOnce");
    WriteWeek({{"Wednesday", {"22:00", "23:30", nullptr, nullptr}}});
    RunTask();
    // The task's own run is not the last one here, so a second is awaited before the results are
    // read.
    ASSERT_TRUE(host_.WaitForRuns(2, 1000ms));
    ASSERT_TRUE(host_.WaitForAllRuns(1000ms));
    const auto scheduled = Notified().ScheduledToasts;
    ASSERT_EQ(scheduled.size(), 1u);
    EXPECT_EQ(scheduled[0].Tag, "ICSToastBeforeStart");
    EXPECT_EQ(scheduled[0].Id, "ICSToast111");
    EXPECT_EQ(scheduled[0].DeliveryTime.Hour, 21);
    EXPECT_EQ(scheduled[0].DeliveryTime.Minute, 30);
    EXPECT_TRUE(ICSConstants::enableFirstTiming);
    EXPECT_FALSE(ICSConstants::enableSecondTiming);
    EXPECT_TRUE(HasTask("DelayECStartupIfUserPresent"));
    EXPECT_TRUE(Notified().Toasts.empty());
}

// At 21:00 the 08:00 window is over, so only 22:30 counts: its toast is due at 22:00, and the
// second flag is set instead of the first.
TEST_F(DataCollectionTest, TwoWindowsAnnounceOnlyTheOneAhead)
{
    StartEngine("NA");
    SetLocal("DataCollectionDone", "MoreThanOnce");
    WriteWeek({{"Wednesday", {"08:00", "09:00", "22:30", "23:00"}}});
    RunTask();
    ASSERT_EQ(Notified().ScheduledToasts.size(), 1u);
    EXPECT_EQ(Notified().ScheduledToasts[0].DeliveryTime.Hour, 22);
    EXPECT_FALSE(ICSConstants::enableFirstTiming);
    EXPECT_TRUE(ICSConstants::enableSecondTiming);
}

TEST_F(DataCollectionTest, ATimeOfAnotherFormEndsTheRunWithOneLogLine)
{
    StartEngine("NA");
    SetLocal("DataCollectionDone", "MoreThanOnce");
    WriteWeek({{"Wednesday", {"22:00", "23:30", nullptr, nullptr}}});
    // The firmware holds hour 24 for today's first start, which reads "24:00".
    auto bytes = *service.Firmware().BiosWmiBuffer(Simulators::Service::kBiosWmiRead, kChargingWeekType);
    // One leading byte and four bytes a day put Wednesday's first start at index 1 + 4 * 3 = 13.
    // The value is hexadecimal because the digits are read as they stand, so 0x24 gives "24".
    bytes.at(1 + 4 * kWednesday) = 0x24;
    service.Firmware().SetBiosWmiBuffer(Simulators::Service::kBiosWmiRead, kChargingWeekType, bytes);
    RunTask();
    // Beside the settings access's own lines of its reads and writes.
    std::vector<std::string> errors;
    for (const auto& line : DebugMessages()) {
        if (!line.starts_with("Get - ") && !line.starts_with("Set - ")) {
            errors.push_back(line);
        }
    }
    // Comparing the whole list proves both the text and that the failure is logged once; the run
    // itself still ends without a failure, as RunTask checks.
    EXPECT_EQ(errors, (std::vector<std::string>{"String '24:00' was not recognized as a valid DateTime."}));
    EXPECT_TRUE(Notified().ScheduledToasts.empty());
}

} // namespace
} // namespace Norvik::AmporaBackgroundTask::Testing
