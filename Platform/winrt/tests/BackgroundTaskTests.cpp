/*
 * Checks the store of background task registrations: what is written and read back, what is
 * refused, and how removal, events and application triggers behave. Tests build registrations with
 * BackgroundTaskBuilder, mostly through RegisterTask, and read them back with AllTasks. No task
 * object runs here; the Testing functions report progress and completion by hand and list the ids
 * of started and cancelled tasks. The tests count on an empty store at their start.
 */
#include "Platform/core/StateRoot.h"
#include "Platform/files/FileSystem.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/BackgroundTasks.h"
#include "Platform/winrt/PackageIdentity.h"

#include <gtest/gtest.h>

namespace Platform::Background {
namespace {

class BackgroundTaskTests : public Platform::Testing::PlatformTest {};

// Registers without conditions. The entry point is merely stored text in these tests, so nothing
// has to implement it.
BackgroundTaskRegistration RegisterTask(const std::string& name, BackgroundTrigger trigger)
{
    BackgroundTaskBuilder builder;
    builder.Name = name;
    builder.TaskEntryPoint = "Norvik.AmporaBackgroundTask.OLEDBackgroundTask";
    builder.SetTrigger(std::move(trigger));
    return builder.Register();
}

TEST_F(BackgroundTaskTests, RegistrationsAreKeptWithTheirTriggerAndConditions)
{
    BackgroundTaskBuilder builder;
    builder.Name = "TimeTriggeredVeskNotificationService";
    builder.TaskEntryPoint = "Norvik.AmporaBackgroundTask.TilePushUpdateService";
    builder.SetTrigger(TimeTrigger(1440, false));
    builder.AddCondition(SystemConditionType::UserPresent);
    builder.ForceRegistration = true;
    const auto registered = builder.Register();
    RegisterTask("ICSPowerStateChanged", SystemTrigger{SystemTriggerType::PowerStateChange, false});

    // The checks by index rely on AllTasks returning registrations in the order they were made.
    const auto all = BackgroundTaskRegistration::AllTasks();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].TaskId, registered.TaskId);
    EXPECT_EQ(all[0].Name, "TimeTriggeredVeskNotificationService");
    EXPECT_EQ(all[0].Trigger.Kind, TriggerKind::Time);
    EXPECT_EQ(all[0].Trigger.FreshnessTime, 1440u);
    EXPECT_EQ(all[0].Conditions, std::vector<SystemConditionType>{SystemConditionType::UserPresent});
    EXPECT_TRUE(all[0].ForceRegistration);
    EXPECT_EQ(all[1].Trigger.SystemType, SystemTriggerType::PowerStateChange);
}

// Every process of the user can write the file: a value of the wrong type or
// out of its field's range is the store's own damage, never a cast or overflow.
TEST_F(BackgroundTaskTests, ADamagedRegistrationFileIsTheStoresOwnError)
{
    // A sound set of the text members, so that most files below are wrong in one place alone and a
    // refusal can be traced to it.
    const std::string task = R"("taskId":"t","name":"n","entryPoint":"e")";
    // The first cases have sound JSON with bad trigger values: 1e20 minutes fits no integer field,
    // and 9223372036854775807 is the largest signed 64-bit number, which parses but is out of
    // range as a time. The later ones put the wrong JSON type at each level, from a member up to
    // the document itself.
    const std::string files[] = {
        R"({"tasks":[{)" + task + R"(,"trigger":{"kind":"time","minutes":1e20}}]})",
        R"({"tasks":[{)" + task + R"(,"trigger":{"kind":"time","minutes":-1}}]})",
        R"({"tasks":[{)" + task + R"(,"trigger":{"kind":"time","registeredAt":9223372036854775807}}]})",
        R"({"tasks":[{)" + task + R"(,"trigger":{"kind":"time","lastFiredAt":-9223372036854775807}}]})",
        R"({"tasks":[{)" + task + R"(,"trigger":{"kind":"system","type":7}}]})",
        R"({"tasks":[{)" + task + R"(,"trigger":{"kind":"sometimes"}}]})",
        R"({"tasks":[{)" + task + R"(,"trigger":{"kind":"system","oneShot":"yes"}}]})",
        R"({"tasks":[{)" + task + R"(,"trigger":[]}]})",
        R"({"tasks":[{)" + task + R"(,"trigger":{"kind":"system"},"conditions":{}}]})",
        R"({"tasks":[{"taskId":1,"name":"n","entryPoint":"e","trigger":{"kind":"system"}}]})",
        R"({"tasks":[7]})",
        R"({"tasks":{}})",
        R"([])",
    };
    // Has to match the place where the store looks; elsewhere the damaged text would go unread and
    // the case would end in the failure below.
    const auto path = StateRoot() / "winrt" / "background" / PackageIdentity::FamilyName() / "tasks.json";
    // Nothing has been registered in this test, so the directory may not exist yet.
    ASSERT_TRUE(CreateDirectoryChain(path.parent_path()));
    for (const auto& text : files) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(WriteFileAtomic(path, text));
        // Written out instead of using EXPECT_THROW so that the message can be compared too. It is
        // the same for each kind of damage.
        try {
            (void)BackgroundTaskRegistration::AllTasks();
            ADD_FAILURE() << "read as sound";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "background tasks: tasks.json is damaged");
        }
    }
}

// The limit is inclusive and is checked by the constructor, before any registration is attempted.
TEST_F(BackgroundTaskTests, TimeTriggerRefusesLessThanFifteenMinutes)
{
    EXPECT_THROW(TimeTrigger(14, false), std::invalid_argument);
    EXPECT_NO_THROW(TimeTrigger(15, true));
}

// The throw must come before anything is stored, hence the look at the store afterwards.
TEST_F(BackgroundTaskTests, BuilderWithoutTriggerRegistersNothing)
{
    BackgroundTaskBuilder builder;
    builder.Name = "OLEDBackgroundTask";
    builder.TaskEntryPoint = "x";
    EXPECT_THROW(builder.Register(), std::invalid_argument);
    EXPECT_TRUE(BackgroundTaskRegistration::AllTasks().empty());
}

// Two registrations with the same name and trigger stay separate and are told apart by TaskId.
// Passing true records a cancel, while passing false just removes the registration.
TEST_F(BackgroundTaskTests, UnregisterRemovesOneAndRecordsTheCancel)
{
    const auto first = RegisterTask("OLEDBackgroundTask", TimeTrigger(60, false));
    const auto second = RegisterTask("OLEDBackgroundTask", TimeTrigger(60, false));
    first.Unregister(true);
    second.Unregister(false);
    EXPECT_TRUE(BackgroundTaskRegistration::AllTasks().empty());
    EXPECT_EQ(Testing::CancelledTasks(), std::vector<std::string>{first.TaskId});
}

TEST_F(BackgroundTaskTests, ProgressAndCompletionReachHandlersWhileTheirTokensLive)
{
    const auto task = RegisterTask("ApplicationTriggeredICSService", TimeTrigger(15, false));
    std::vector<std::uint32_t> progress;
    int completed = 0;
    auto progressToken = task.AddProgress([&](std::uint32_t value) { progress.push_back(value); });
    auto completedToken = task.AddCompleted([&] { ++completed; });
    Testing::ReportProgress(task.TaskId, 40);
    Testing::ReportCompleted(task.TaskId);
    // Dropping the token detaches its handler, so the 80 reported next is not recorded and
    // progress keeps just 40.
    progressToken.Reset();
    Testing::ReportProgress(task.TaskId, 80);
    EXPECT_EQ(progress, std::vector<std::uint32_t>{40});
    EXPECT_EQ(completed, 1);
}

TEST_F(BackgroundTaskTests, ApplicationTriggerStartsOnlyItsOwnTasks)
{
    const auto trigger = std::make_shared<const ApplicationTrigger>();
    const auto other = std::make_shared<const ApplicationTrigger>();
    // With no task registered for the trigger, a request answers UnknownError instead of throwing.
    EXPECT_EQ(trigger->RequestAsync().get(), ApplicationTriggerResult::UnknownError);

    const auto task = RegisterTask("ApplicationTriggeredICSService", trigger);
    RegisterTask("Other", other);
    EXPECT_EQ(trigger->RequestAsync().get(), ApplicationTriggerResult::Allowed);
    // Both tasks use application triggers, but matching goes by trigger object, so the task named
    // Other stays idle.
    EXPECT_EQ(Testing::StartedTasks(), std::vector<std::string>{task.TaskId});

    // A forced answer other than Allowed is passed back to the caller and starts nothing, so the
    // count below stays at 1.
    for (auto answer : {ApplicationTriggerResult::CurrentlyRunning, ApplicationTriggerResult::DisabledByPolicy}) {
        Testing::SetApplicationTriggerAnswer(answer);
        EXPECT_EQ(trigger->RequestAsync().get(), answer);
    }
    EXPECT_EQ(Testing::StartedTasks().size(), 1u);
}

} // namespace
} // namespace Platform::Background
