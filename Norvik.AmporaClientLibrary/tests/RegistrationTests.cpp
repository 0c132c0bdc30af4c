/*
 * Checks how the view model's static calls register, rename and remove background tasks, and how
 * progress reports reach the displayed text. The tests call the library, then read the platform's
 * task list back through small helpers that return names in list order. Some tests first plant
 * rows directly through the platform's builder, to stand for tasks the library did not create in
 * that run. Progress is queued to the dispatcher taken in set-up, so a test has to run that queue
 * before the text changes.
 */
#include "Norvik.AmporaClientLibrary/PowerConstants.h"
#include "Norvik.AmporaClientLibrary/ViewModel/CommonViewModel.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/BackgroundTasks.h"
#include "Platform/xaml/Window.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Norvik::AmporaClientLibrary::ViewModel {
namespace {

using Platform::Background::BackgroundTaskRegistration;

class RegistrationTest : public Platform::Testing::PlatformTest {
protected:
    // The base set-up comes first; the dispatcher is fetched from the window after it, and the
    // progress tests pump that same object.
    void SetUp() override
    {
        Platform::Testing::PlatformTest::SetUp();
        dispatcher_ = Platform::Xaml::Window::Dispatcher(); // this thread is the UI thread
    }

    // Takes a fresh snapshot of the task list on each call, so it can be used before and after a
    // change. The result shows duplicates as well as presence.
    static std::ptrdiff_t Count(const std::string& name)
    {
        const auto names = Names();
        return std::count(names.begin(), names.end(), name);
    }

    // Keeps the order of the platform's list, because several tests compare the whole sequence and
    // one reads the last name as the newest registration.
    static std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const auto& task : BackgroundTaskRegistration::AllTasks()) {
            names.push_back(task.Name);
        }
        return names;
    }

    // Goes around the library: the row gets the library's entry point and a power-state trigger
    // whatever its name, but no progress or completion handlers. Tests use it to plant old names
    // and unowned rows.
    static void RegisterByHand(const std::string& name)
    {
        Platform::Background::BackgroundTaskBuilder builder;
        builder.Name = name;
        builder.TaskEntryPoint = std::string(PowerConstants::BackgroundTaskEntryPoint);
        builder.SetTrigger(
            Platform::Background::SystemTrigger{Platform::Background::SystemTriggerType::PowerStateChange, false});
        (void)builder.Register();
    }

    std::shared_ptr<Platform::Dispatcher> dispatcher_;
};

TEST_F(RegistrationTest, StartUpRowsAreRegisteredOnceWithTheirTriggersAndConditions)
{
    CommonViewModel::BackgroundServiceRegistration();
    const auto first = BackgroundTaskRegistration::AllTasks();
    // The second call has to leave the existing rows alone. Equal task ids in the loop below show
    // that; rows removed and registered again would still give three names.
    CommonViewModel::BackgroundServiceRegistration();
    const auto second = BackgroundTaskRegistration::AllTasks();
    // Sizes are asserted rather than expected, since the lines below index both lists and a short
    // one would be read past its end.
    ASSERT_EQ(first.size(), 3u);
    ASSERT_EQ(second.size(), 3u);
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].TaskId, second[i].TaskId);
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"ApplicationTriggeredICSService",
                                                 "UserLoginTriggeredVeskNotificationService",
                                                 "TimeTriggeredVeskNotificationService"}));
    EXPECT_EQ(first[0].Trigger.Kind, Platform::Background::TriggerKind::Application);
    // The registered trigger must be the one the library exposes, because raising a different
    // application trigger would not start this task.
    EXPECT_EQ(first[0].Trigger.ApplicationTriggerId, CommonViewModel::BackgroundTastAppTrigger()->Id());
    EXPECT_EQ(first[2].Trigger.FreshnessTime, 1440u);
    ASSERT_EQ(first[2].Conditions.size(), 1u);
    EXPECT_TRUE(first[1].Conditions.empty());
    EXPECT_TRUE(first[2].CancelOnConditionLoss);
}

TEST_F(RegistrationTest, TasksLeftUnderTheNotifiersEarlierNamesAreRemoved)
{
    for (const char* name : {"UserLoginTriggeredPMNotificationService", "TimeTriggeredPMNotificationService",
                             "BatteryTriggeredPMNotificationService"}) {
        RegisterByHand(name);
    }
    CommonViewModel::BackgroundServiceRegistration();
    const auto names = Names();
    // Matches "PM" anywhere in a name. None of the three current start-up names contains it, so a
    // count of zero means the planted rows are gone.
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.find("PM") != n.npos; }),
              0);
    // The battery task has its own registration call, so its old name is planted again to show
    // that this call also clears it. The new row is then last in the list.
    RegisterByHand("BatteryTriggeredPMNotificationService");
    CommonViewModel::RegisterPeakShiftTask();
    EXPECT_EQ(Names().back(), "BatteryTriggeredVeskNotificationService");
    EXPECT_EQ(Count("BatteryTriggeredPMNotificationService"), 0);
}

TEST_F(RegistrationTest, IntelligentChargingSetIsRegisteredAndRemovedInOrder)
{
    CommonViewModel::RegisterICSTask();
    EXPECT_EQ(Names(), (std::vector<std::string>{"DataCollectionMonitoringTask", "ChargeTimeMonitoringTaskName",
                                                 "ICSTimeZoneTaskName", "ICSPowerStateChanged"}));
    // Registering the set did not create this name, yet removal must take it too. The next row
    // differs from "ICSPowerStateChanged" only in the case of its first letters and must survive,
    // which shows that names are compared with case.
    RegisterByHand("StartECDelayProcessTask");
    RegisterByHand("icsPowerStateChanged");
    CommonViewModel::UnRegisterBackgroundICS();
    EXPECT_EQ(Names(), std::vector<std::string>{"icsPowerStateChanged"});
    CommonViewModel::UnRegisterBackgroundICS(); // nothing left to remove
    CommonViewModel::RegisterSystemControlBackgroundTask();
    CommonViewModel::RegisterSystemControlBackgroundTask();
    EXPECT_EQ(Count("SessionConnectedTriggeredTaskName"), 1);
    CommonViewModel::UnRegisterSystemControlBackgroundTask();
    EXPECT_EQ(Count("SessionConnectedTriggeredTaskName"), 0);
}

TEST_F(RegistrationTest, ProgressThenCompletionAndHandlersAttachedOncePerRegistration)
{
    CommonViewModel::RegisterPeakShiftTask();
    // The repeated call must not attach a second set of handlers. If it did, one progress report
    // would queue two updates and the pump below would return 2 instead of 1.
    CommonViewModel::RegisterPeakShiftTask();
    const auto task = CommonViewModel::FindTask(PowerConstants::BatteryTriggeredTaskName);
    ASSERT_TRUE(task);
    Platform::Background::Testing::ReportProgress(task->TaskId, 0);
    EXPECT_EQ(CommonViewModel::BackgroundTaskProgress(), ""); // set on the UI thread
    EXPECT_EQ(dispatcher_->RunPending(), 1u);
    EXPECT_EQ(CommonViewModel::BackgroundTaskProgress(), "Progress: 0%");
    // No pump follows this report: the completion text is expected at once, unlike the progress
    // text, which waits in the queue.
    Platform::Background::Testing::ReportCompleted(task->TaskId);
    EXPECT_EQ(CommonViewModel::BackgroundTaskProgress(), "Process completed");
}

TEST_F(RegistrationTest, ARowTheHelperRegisteredGetsItsHandlersFromTheLibrary)
{
    RegisterByHand(std::string(PowerConstants::BatteryTriggeredTaskName));
    const auto task = CommonViewModel::FindTask(PowerConstants::BatteryTriggeredTaskName);
    // Nothing is queued, because a row planted by hand has no handlers yet. This is the baseline
    // for the same report after the library call.
    Platform::Background::Testing::ReportProgress(task->TaskId, 40);
    EXPECT_EQ(dispatcher_->RunPending(), 0u);
    // The library finds the row by name, keeps it and attaches its handlers. The id found earlier
    // still works for the next report, so the row was not replaced.
    CommonViewModel::RegisterPeakShiftTask();
    Platform::Background::Testing::ReportProgress(task->TaskId, 40);
    EXPECT_EQ(dispatcher_->RunPending(), 1u);
    EXPECT_EQ(CommonViewModel::BackgroundTaskProgress(), "Progress: 40%");
    CommonViewModel::UnRegisterBackgroundPeakShiftTask();
    EXPECT_FALSE(CommonViewModel::FindTask(PowerConstants::BatteryTriggeredTaskName));
}

} // namespace
} // namespace Norvik::AmporaClientLibrary::ViewModel
