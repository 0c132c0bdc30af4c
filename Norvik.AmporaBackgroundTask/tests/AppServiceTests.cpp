/*
 * Tests the background entry classes inside one process, with a test clock and stored settings in
 * place of the real machine. AppServiceTest sends requests to ICSService over a connection its
 * host opens, then checks the reply, the week and the registered tasks. WindowSelectionTest calls
 * SelectTodaysWindow directly, and EntryPointTest runs the other entry classes through a host of
 * its own. The local time must be set before a request or a choice, because the outcome depends on
 * how far now is from the window.
 */
#include "Norvik.AmporaBackgroundTask/EntryPoints.h"
#include "Norvik.AmporaBackgroundTask/Helpers/ICSHelper.h"
#include "Norvik.AmporaBackgroundTask/Helpers/TodaysWindow.h"
#include "Norvik.AmporaBackgroundTask/tests/BackgroundTestSupport.h"
#include "Platform/power/AggregateBattery.h"
#include "Platform/power/PowerManager.h"
#include "Platform/winrt/AppServiceConnection.h"
#include "Platform/winrt/BackgroundTaskHost.h"
#include "Platform/winrt/NotificationRecord.h"

namespace Norvik::AmporaBackgroundTask::Testing {
namespace {

using Helpers::ICSConstants;
using Platform::Background::BackgroundTaskHost;
using namespace std::chrono_literals;

constexpr const char* kService = "ICSService";
constexpr const char* kEntry = "Norvik.AmporaBackgroundTask.ICSService";
constexpr const char* kOwnFamily = "ZK4M9T3P.NorvikAmpora_q7m2xk8rtb3wd";
constexpr const char* kDelayTask = "DelayECStartupIfUserPresent";
constexpr const char* kRepeatTask = "StartECDelayProcessTask";

class AppServiceTest : public FirmwareBackgroundTest {
protected:
    void SetUp() override
    {
        FirmwareBackgroundTest::SetUp();
        RegisterEntryPoints(host_);
        // Both flags are on from the start, so a test that needs the feature unsupported has to
        // overwrite the first one.
        SetLocal("ICS_Supported", "true");
        SetLocal("ICS_ToggleStatus", "true");
    }

    struct Outcome {
        std::optional<Platform::ValueSet> reply;
        bool completed = false;
    };

    // Makes one full call: connects, sends, waits for the answer, then gives the run up to a
    // second to complete. An empty `request` leaves the key out of the message, which is a
    // different case from a key holding a value of the wrong type.
    Outcome Send(std::optional<Platform::ValueSetValue> request, const char* family = kOwnFamily)
    {
        auto [run, calling] = host_.ConnectAppService(kService, kEntry, family);
        EXPECT_NE(run, nullptr);
        Platform::ValueSet message;
        if (request) {
            message.Insert("request", *request);
        }
        // The test clock moves by itself while the call waits, so timed waits run out; it is
        // stopped afterwards so that later steps do not run on a moving clock.
        TestClock().SetAutoAdvance(true);
        const auto response = calling->SendMessageAsync(message).get();
        TestClock().SetAutoAdvance(false);
        Outcome outcome;
        // Any other status leaves `reply` empty, which is how the tests see a request that got no
        // answer.
        if (response.Status == Platform::AppServiceResponseStatus::Success) {
            outcome.reply = response.Message;
        }
        outcome.completed = run->WaitForCompletion(1000ms);
        return outcome;
    }

    static Platform::ValueSet Ok()
    {
        Platform::ValueSet ok;
        ok.Insert("Status", std::string("OK"));
        return ok;
    }

    // Today is Monday; the first window as given, none in the second.
    void TodaysWindow(const char* start, const char* stop)
    {
        WriteWeek({{"Monday", {start, stop, nullptr, nullptr}}});
    }

    BackgroundTaskHost host_;
};

TEST_F(AppServiceTest, AStartFortySecondsAgoArmsTheStartTimeTaskInFifteenMinutes)
{
    // The start at 10:00:00 is forty seconds past and still counts as the start; the two minutes
    // in ALaterStartTimeRequestIsHandledAsADelay do not.
    SetLocalTime(1, 10, 0, 40);
    TodaysWindow("10:00", "13:00");
    const auto outcome = Send(std::string("SetECStartTime"));
    EXPECT_EQ(outcome.reply, Ok());
    EXPECT_TRUE(outcome.completed);
    const auto task = Task(kDelayTask);
    ASSERT_TRUE(task);
    EXPECT_EQ(task->Trigger.FreshnessTime, 15u);
    EXPECT_TRUE(task->Trigger.OneShot);
    ASSERT_EQ(task->Conditions.size(), 1u);
    EXPECT_EQ(task->Conditions[0], Platform::Background::SystemConditionType::UserPresent);
}

TEST_F(AppServiceTest, ThirtyMinutesAndThirtySecondsLeftStopsTheDelayButTheCheckDelaysAgain)
{
    // The stop at 13:00 is 30 minutes 30 seconds away. The delay request drops both tasks and
    // leaves the start at 10:00. The check request after it sets the start to 12:29 plus 30
    // minutes, seconds dropped: 12:59, one minute before the stop.
    SetLocalTime(1, 12, 29, 30);
    TodaysWindow("10:00", "13:00");
    Helpers::ICSHelper().RegisterECStartTimeMonitoringBGTasks(20);
    Helpers::ICSHelper::RegisterECDelayTimeMonitoringBGTasks();
    Helpers::ICSHelper().RegisterECStartTimeMonitoringBGTasks(20);
    // Both tasks must exist before the request, or the absence checks after it would prove
    // nothing.
    ASSERT_TRUE(HasTask(kDelayTask) && HasTask(kRepeatTask));
    EXPECT_EQ(Send(std::string("delayECStartTime")).reply, Ok());
    EXPECT_FALSE(HasTask(kDelayTask));
    EXPECT_FALSE(HasTask(kRepeatTask));
    EXPECT_EQ(ReadWeek().at("Monday")[0], "10:00");

    EXPECT_EQ(Send(std::string("CheckChargingTime")).reply, Ok());
    EXPECT_EQ(ReadWeek().at("Monday"), (std::array<std::string, 4>{"12:59", "13:00", "", ""}));
    const auto task = Task(kRepeatTask);
    ASSERT_TRUE(task);
    EXPECT_EQ(task->Trigger.FreshnessTime, 30u);
    EXPECT_FALSE(task->Trigger.OneShot);
}

TEST_F(AppServiceTest, ALaterStartTimeRequestIsHandledAsADelay)
{
    // Two minutes after the start the request acts as a delay: 10:02 plus 30 minutes gives the new
    // start 10:32, and the repeating task is armed.
    SetLocalTime(1, 10, 2);
    TodaysWindow("10:00", "13:00");
    EXPECT_EQ(Send(std::string("SetECStartTime")).reply, Ok());
    EXPECT_EQ(ReadWeek().at("Monday")[0], "10:32");
    EXPECT_TRUE(HasTask(kRepeatTask));
    // A request differing only in letter case matches nothing, yet is answered.
    EXPECT_EQ(Send(std::string("checkchargingtime")).reply, Ok());
    // The unmatched request has still removed the repeating task that the request before it armed.
    EXPECT_FALSE(HasTask(kRepeatTask));
}

TEST_F(AppServiceTest, RequestsThatGetNoReplyStillEndTheRun)
{
    SetLocalTime(1, 10, 0);
    TodaysWindow("10:30", "13:00");
    struct Case {
        const char* name;
        std::optional<Platform::ValueSetValue> request;
        const char* family;
        const char* supported;
    };
    // Each case spoils one thing and leaves the rest good, so a missing reply can be put down to
    // that one thing.
    const std::vector<Case> cases{
        {"intelligent charging unsupported", std::string("SetECStartTime"), kOwnFamily, "false"},
        {"no request", std::nullopt, kOwnFamily, "true"},
        {"a request that is no text", std::int32_t{1}, kOwnFamily, "true"},
        {"another package", std::string("SetECStartTime"), "Intruder.App_0123456789abc", "true"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case, since the first one leaves "false" behind.
        SetLocal("ICS_Supported", c.supported);
        const auto outcome = Send(c.request, c.family);
        EXPECT_FALSE(outcome.reply);
        EXPECT_TRUE(outcome.completed);
        EXPECT_FALSE(HasTask(kDelayTask));
    }
    // Only the missing key is an error, and it is logged as the argument.
    std::vector<std::string> errors;
    // Messages starting with "Set - " or "Get - " are skipped. What is left over all four cases
    // must be exactly one line, so the other three cases may add nothing.
    for (const auto& message : DebugMessages()) {
        if (!message.starts_with("Set - ") && !message.starts_with("Get - ")) {
            errors.push_back(message);
        }
    }
    EXPECT_EQ(errors, std::vector<std::string>{"The given key 'request' was not present in the dictionary."});
}

TEST_F(AppServiceTest, ACancelledRunWithoutRequestCompletesAtOnce)
{
    // No message is sent, so the run stays open until Cancel. Completion is checked without a wait
    // and must have happened by the time Cancel returns.
    auto [run, calling] = host_.ConnectAppService(kService, kEntry, kOwnFamily);
    ASSERT_NE(run, nullptr);
    EXPECT_FALSE(run->IsCompleted());
    run->Cancel();
    EXPECT_TRUE(run->IsCompleted());
}

class WindowSelectionTest : public BackgroundTest {
protected:
    // Builds a week in which Monday holds start, stop, start, stop. A null argument becomes an
    // absent text, which is kept apart from an empty one.
    static std::optional<Helpers::PowerControlICS::Data> Monday(const char* start1, const char* stop1,
                                                                const char* start2, const char* stop2)
    {
        Helpers::PowerControlICS::Data week;
        auto text = [](const char* t) { return t ? std::optional<std::string>(t) : std::nullopt; };
        week.Monday.emplace().Timespan = {text(start1), text(stop1), text(start2), text(stop2)};
        return week;
    }
};

TEST_F(WindowSelectionTest, RulesInOrder)
{
    using Outcome = Helpers::TodaysWindowChoice::Outcome;
    SetLocalTime(1, 12, 0);
    // Only the first window, already past: still the first.
    auto choice = Helpers::SelectTodaysWindow(Monday("09:00", "10:00", nullptr, nullptr));
    EXPECT_EQ(choice.outcome, Outcome::Selected);
    EXPECT_TRUE(ICSConstants::enableFirstTiming);
    EXPECT_EQ(Helpers::FormatHourMinute(choice.start), "09:00");
    // Between the windows: the second.
    choice = Helpers::SelectTodaysWindow(Monday("09:00", "10:00", "13:00", "15:00"));
    EXPECT_TRUE(ICSConstants::enableSecondTiming);
    EXPECT_EQ(Helpers::FormatHourMinute(choice.start), "13:00");
    // Both past: the last choice of this process stands.
    SetLocalTime(1, 16, 0);
    // With both windows past, the second flag decides. Still true from the 12:00 choice, it gives
    // the window ending 15:00; cleared by hand, it gives the one ending 10:00. The order of these
    // steps therefore matters.
    choice = Helpers::SelectTodaysWindow(Monday("09:00", "10:00", "13:00", "15:00"));
    EXPECT_FALSE(ICSConstants::enableFirstTiming);
    EXPECT_EQ(Helpers::FormatHourMinute(choice.stop), "15:00");
    ICSConstants::enableSecondTiming = false;
    choice = Helpers::SelectTodaysWindow(Monday("09:00", "10:00", "13:00", "15:00"));
    EXPECT_EQ(Helpers::FormatHourMinute(choice.stop), "10:00");
    // No window today leaves the second flag as it was.
    ICSConstants::enableSecondTiming = true;
    // An empty start counts as no window, just like an absent one.
    EXPECT_EQ(Helpers::SelectTodaysWindow(Monday(nullptr, nullptr, "", nullptr)).outcome, Outcome::NoWindow);
    EXPECT_TRUE(ICSConstants::enableSecondTiming);
    EXPECT_EQ(Helpers::SelectTodaysWindow(std::nullopt).outcome, Outcome::NoWeek);
    // A stop missing beside its start, or another form of time, is an error.
    EXPECT_THROW(Helpers::SelectTodaysWindow(Monday("09:00", nullptr, nullptr, nullptr)), Helpers::WindowSelectionError);
    EXPECT_THROW(Helpers::SelectTodaysWindow(Monday("9:00", "10:00", nullptr, nullptr)), Helpers::WindowSelectionError);
    // A week without an entry for today throws, while an absent week gives NoWeek.
    EXPECT_THROW(Helpers::SelectTodaysWindow(Helpers::PowerControlICS::Data{}), Helpers::WindowSelectionError);
}

class EntryPointTest : public FirmwareBackgroundTest {
protected:
    void SetUp() override
    {
        FirmwareBackgroundTest::SetUp();
        RegisterEntryPoints(host_);
    }
    BackgroundTaskHost host_;
};

TEST_F(EntryPointTest, EveryEntryClassRunsAndCompletesItsDeferral)
{
    // Adding or removing an entry class means changing this count; the loop below picks up the
    // names by itself.
    EXPECT_EQ(EntryPointNames().size(), 9u);
    // No engine and no app service here: their waits give up at once.
    TestClock().SetAutoAdvance(true);
    for (const auto& name : EntryPointNames()) {
        // ICSService is started over an app-service connection, as AppServiceTest does, so it is
        // left out here.
        if (name.ends_with(".ICSService")) {
            continue;
        }
        SCOPED_TRACE(name);
        const auto run = host_.Run(name);
        ASSERT_NE(run, nullptr);
        EXPECT_TRUE(run->WaitForCompletion(1000ms));
        EXPECT_FALSE(run->Failure());
    }
}

TEST_F(EntryPointTest, ThePowerStateTaskShowsTheToastOnBatteryInsideTodaysWindow)
{
    SetLocalTime(1, 14, 0);
    // 14:00 lies outside the first window and inside the second, 13:00 to 15:00, so the toast
    // depends on the second one being chosen.
    WriteWeek({{"Monday", {"01:00", "03:00", "13:00", "15:00"}}});
    Platform::Power::SetPowerSupplyStatusForTest(Platform::Power::PowerSupplyStatus::NotPresent);
    const auto run = host_.Run("Norvik.AmporaBackgroundTask.MonitorICSPowerStateChange");
    ASSERT_TRUE(run && run->WaitForCompletion(1000ms));
    const auto toasts = Platform::Notifications::ReadNotificationRecord().Toasts;
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_NE(toasts[0].Xml.find(ICSConstants::icsNotifOnStartTimeMessage()), std::string::npos);
}

} // namespace
} // namespace Norvik::AmporaBackgroundTask::Testing
