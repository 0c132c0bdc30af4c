/*
 * Drives the host that runs background task objects, by entry point name, by system, time and
 * application triggers, and over app service connections. The fixture holds one host and one
 * ProbeLog. A test first registers a factory for an entry point, then stores registrations that
 * name it, fires a trigger and reads the log's counters and the returned runs. A run lasts until
 * Run has returned and a deferral it took is completed, so Probe and EchoService steer a run's
 * length through their deferrals. Time triggers are moved by advancing TestClock, not by sleeping.
 */
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/AppServiceConnection.h"
#include "Platform/winrt/BackgroundTaskHost.h"
#include "Platform/pipes/PipeConnection.h"
#include "Platform/winrt/PackageIdentity.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace Platform::Background {
namespace {

using namespace std::chrono_literals;

constexpr const char* kEntry = "Norvik.AmporaBackgroundTask.Probe";
constexpr const char* kService = "ICSService";

// What the probe entry objects saw, shared by every object of one test.
struct ProbeLog {
    // Counters are atomic because some runs start on a worker thread while the test thread reads
    // the values.
    std::atomic<int> made{0};
    std::atomic<int> runs{0};
    std::atomic<int> canceled{0};
    // Starts as Abort, which no test here expects, so a check of the reason cannot pass unless the
    // cancel handler really ran.
    std::atomic<BackgroundTaskCancellationReason> reason{BackgroundTaskCancellationReason::Abort};
};

// Holds its deferral until cancelled (completing it twice), or returns at
// once when told to take none.
class Probe final : public IBackgroundTask {
public:
    // Counting constructions apart from runs lets a test tell a fresh object per run from one
    // object that is run twice.
    Probe(std::shared_ptr<ProbeLog> log, bool holdDeferral) : log_(std::move(log)), hold_(holdDeferral) { ++log_->made; }

    void Run(const std::shared_ptr<IBackgroundTaskInstance>& instance) override
    {
        ++log_->runs;
        if (!hold_) {
            return;
        }
        // Stored before the handler is added, because the handler dereferences deferral_.
        deferral_ = instance->GetDeferral();
        // The lambda captures a bare this, so it relies on the Probe still being alive whenever
        // the cancel is raised.
        canceled_ = instance->AddCanceled([this](const auto&, BackgroundTaskCancellationReason reason) {
            ++log_->canceled;
            log_->reason = reason;
            deferral_->Complete();
            deferral_->Complete();
        });
    }

private:
    std::shared_ptr<ProbeLog> log_;
    bool hold_;
    std::shared_ptr<BackgroundTaskDeferral> deferral_;
    EventToken canceled_;
};

// Answers the first request with the caller's family, then ends its run.
class EchoService final : public IBackgroundTask {
public:
    void Run(const std::shared_ptr<IBackgroundTaskInstance>& instance) override
    {
        // Taken first so that the run stays open after Run returns, until a request has arrived
        // and been answered.
        deferral_ = instance->GetDeferral();
        const auto details = std::dynamic_pointer_cast<AppServiceTriggerDetails>(instance->TriggerDetails());
        // On failure this returns from Run, so trigger details of another type fail the test
        // instead of dereferencing null below.
        ASSERT_NE(details, nullptr);
        connection_ = details->AppServiceConnection();
        caller_ = details->CallerPackageFamilyName();
        // Added last: the handler reads caller_ and deferral_, so both must be set before a
        // request can reach it.
        token_ = connection_->AddRequestReceived([this](const std::shared_ptr<AppServiceRequest>& request) {
            ValueSet reply;
            reply.Insert("caller", caller_);
            // Waits until the reply is sent before completing the deferral. Completing ends the
            // run, which closes the connection, and a reply still under way could be lost.
            request->SendResponseAsync(reply).get();
            deferral_->Complete();
        });
    }

private:
    std::shared_ptr<BackgroundTaskDeferral> deferral_;
    std::shared_ptr<AppServiceConnection> connection_;
    std::string caller_;
    AppServiceEventToken token_ = 0;
};

// Gives each test its own host and log. Members are destroyed in reverse order, so the host ends
// before the fixture lets go of the log.
class BackgroundTaskHostTest : public Platform::Testing::PlatformTest {
protected:
    // The factory holds its own shared_ptr to the log and makes a new Probe per call. Call this
    // before starting kEntry, since the host answers an unknown entry point with null.
    void UseProbe(bool holdDeferral)
    {
        host_.RegisterEntryPoint(kEntry, [log = log_, holdDeferral] { return std::make_shared<Probe>(log, holdDeferral); });
    }

    // Stores a registration that points at kEntry. With userPresent the trigger waits for the
    // user, and with cancelOnLoss a run under way is cancelled when the user leaves.
    BackgroundTaskRegistration Register(const std::string& name, BackgroundTrigger trigger, bool userPresent = false,
                                        bool cancelOnLoss = false)
    {
        BackgroundTaskBuilder builder;
        builder.Name = name;
        builder.TaskEntryPoint = kEntry;
        builder.SetTrigger(std::move(trigger));
        if (userPresent) {
            builder.AddCondition(SystemConditionType::UserPresent);
        }
        builder.CancelOnConditionLoss = cancelOnLoss;
        return builder.Register();
    }

    std::shared_ptr<ProbeLog> log_ = std::make_shared<ProbeLog>();
    BackgroundTaskHost host_;
};

TEST_F(BackgroundTaskHostTest, RunWithoutDeferralEndsWhenRunReturns)
{
    UseProbe(false);
    const auto run = host_.Run(kEntry);
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(run->IsCompleted());
    // An entry point that was not registered gives null, not an exception.
    EXPECT_EQ(host_.Run("Norvik.AmporaBackgroundTask.Unknown"), nullptr);
}

TEST_F(BackgroundTaskHostTest, HeldDeferralKeepsTheRunUntilCancelCompletesIt)
{
    UseProbe(true);
    const auto registration = Register("ICSPowerStateChanged", SystemTrigger{SystemTriggerType::PowerStateChange});
    int completed = 0;
    // The token is kept in a variable because the handler stays attached only as long as its token
    // lives.
    auto token = registration.AddCompleted([&] { ++completed; });

    const auto runs = host_.FireSystemTrigger(SystemTriggerType::PowerStateChange);
    ASSERT_EQ(runs.size(), 1u);
    // Run has already returned here; the deferral alone keeps the run open.
    EXPECT_FALSE(runs[0]->IsCompleted());
    EXPECT_EQ(completed, 0);

    // Passing true cancels the run in progress. Probe completes its deferral inside the cancel
    // handler, so the run is already over when this call returns.
    registration.Unregister(true);
    EXPECT_TRUE(runs[0]->IsCompleted());
    EXPECT_TRUE(runs[0]->WasCanceled());
    EXPECT_EQ(log_->canceled, 1);
    runs[0]->Cancel();
    EXPECT_EQ(log_->canceled, 1); // raised once
    EXPECT_EQ(completed, 0);      // the registration's handlers went with it
}

// One run comes from the system trigger and one from naming the task directly. Both go through the
// factory, so made rises to 2 along with runs, and both are recorded as started.
TEST_F(BackgroundTaskHostTest, EveryRunGetsAFreshObject)
{
    UseProbe(false);
    Register("TimeZoneChangeTask", SystemTrigger{SystemTriggerType::TimeZoneChange});
    host_.FireSystemTrigger(SystemTriggerType::TimeZoneChange);
    host_.FireTask("TimeZoneChangeTask");
    EXPECT_EQ(log_->made, 2);
    EXPECT_EQ(log_->runs, 2);
    EXPECT_EQ(Testing::StartedTasks().size(), 2u);
}

// Minutes since registration: nothing at 14, the one-shot at 15, the periodic task at 30. The last
// advance leads to 125, past the due times 60, 90 and 120, yet yields one run. The next due time
// counts from that firing, so it is 155 and not 150.
TEST_F(BackgroundTaskHostTest, TimeTriggersFireFromTheClock)
{
    UseProbe(false);
    Register("DelayECStartupIfUserPresent", TimeTrigger(15, true));
    Register("StartECDelayProcessTask", TimeTrigger(30, false));
    // The earlier of the two due times wins, 15 minutes against 30.
    EXPECT_EQ(host_.NextTimeTriggerDue(), TestClock().UtcNow() + 15min);

    TestClock().Advance(14min);
    EXPECT_TRUE(host_.RunDueTimeTriggers().empty());
    TestClock().Advance(1min);
    auto runs = host_.RunDueTimeTriggers();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0]->TaskName(), "DelayECStartupIfUserPresent");

    TestClock().Advance(15min); // 30 minutes: the one-shot stays quiet
    runs = host_.RunDueTimeTriggers();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0]->TaskName(), "StartECDelayProcessTask");
    TestClock().Advance(95min); // several periods fire once
    EXPECT_EQ(host_.RunDueTimeTriggers().size(), 1u);
    EXPECT_EQ(host_.NextTimeTriggerDue(), TestClock().UtcNow() + 30min);
}

TEST_F(BackgroundTaskHostTest, UserPresenceConditionDefersAndCancels)
{
    UseProbe(true);
    Register("StartECDelayProcessTask", TimeTrigger(30, false), true, true);
    // The user must be away before the trigger comes due; otherwise the run would start at once
    // and nothing would be latched.
    host_.SetUserPresent(false);
    TestClock().Advance(30min);
    EXPECT_TRUE(host_.RunDueTimeTriggers().empty());
    EXPECT_EQ(log_->runs, 0);

    host_.SetUserPresent(true); // the latched trigger runs now
    ASSERT_EQ(log_->runs, 1);
    // Leaving cancels the run because the registration set CancelOnConditionLoss, and the handler
    // completes the deferral.
    host_.SetUserPresent(false);
    EXPECT_EQ(log_->canceled, 1);
    EXPECT_EQ(log_->reason, BackgroundTaskCancellationReason::ConditionLoss);
    // A zero timeout succeeds only if the run has already ended.
    EXPECT_TRUE(host_.WaitForAllRuns(0ms));
}

TEST_F(BackgroundTaskHostTest, ApplicationTriggerRunsOnTheHost)
{
    UseProbe(false);
    const auto trigger = std::make_shared<const ApplicationTrigger>();
    // The registration shares the very trigger object that is requested below; that object is what
    // links a request to its task.
    Register("ApplicationTriggeredICSService", trigger);
    EXPECT_EQ(trigger->RequestAsync().get(), ApplicationTriggerResult::Allowed);
    EXPECT_TRUE(host_.WaitForAllRuns(kPipeWaitForever)); // the run starts on a worker
    EXPECT_EQ(log_->runs, 1);
    ASSERT_EQ(host_.Runs().size(), 1u);
    EXPECT_EQ(host_.Runs()[0]->TaskName(), "ApplicationTriggeredICSService");
}

TEST_F(BackgroundTaskHostTest, AppServiceRunGetsItsConnectionAndCallerFamily)
{
    host_.RegisterEntryPoint("Norvik.AmporaBackgroundTask.ICSService", [] { return std::make_shared<EchoService>(); });
    // Returns the run together with the caller's end of the connection. The family differs from
    // this package's own, so the echoed value must have come from this argument.
    auto [run, calling] = host_.ConnectAppService(kService, "Norvik.AmporaBackgroundTask.ICSService", "Other.Family");
    ASSERT_NE(run, nullptr);
    EXPECT_FALSE(run->IsCompleted());
    ValueSet request;
    request.Insert("request", std::string("SetECStartTime"));
    const auto response = calling->SendMessageAsync(request).get();
    EXPECT_EQ(response.Message.TryGetString("caller"), "Other.Family");
    EXPECT_TRUE(run->IsCompleted());
    EXPECT_FALSE(calling->IsOpen()); // the finished run's connection is closed
}

// Connects as a real client would, through a served name. The client belongs to this package, so
// the echoed family is its own.
TEST_F(BackgroundTaskHostTest, ServedAppServiceStartsOneRunPerConnection)
{
    host_.RegisterEntryPoint("Norvik.AmporaBackgroundTask.ICSService", [] { return std::make_shared<EchoService>(); });
    ASSERT_TRUE(host_.ServeAppService(kService, "Norvik.AmporaBackgroundTask.ICSService"));
    for (int i = 0; i < 2; ++i) {
        AppServiceConnection connection;
        connection.AppServiceName(kService);
        connection.PackageFamilyName(PackageIdentity::FamilyName());
        ASSERT_EQ(connection.OpenAsync().get(), AppServiceConnectionStatus::Success);
        ValueSet request;
        request.Insert("request", std::string("CheckChargingTime"));
        const auto response = connection.SendMessageAsync(request).get();
        EXPECT_EQ(response.Message.TryGetString("caller"), PackageIdentity::FamilyName());
    }
    EXPECT_TRUE(host_.WaitForAllRuns(kPipeWaitForever));
    // Finished runs stay in the list, which is why both can still be counted after the wait.
    EXPECT_EQ(host_.Runs().size(), 2u);
}

} // namespace
} // namespace Platform::Background

namespace Platform::Background {
namespace {

TEST_F(BackgroundTaskHostTest, TimeTriggerThreadFiresAsTheClockMoves)
{
    UseProbe(false);
    // Started before the task is registered, so the thread also has to notice registrations added
    // later.
    host_.StartTimeTriggerThread();
    Register("StartECDelayProcessTask", TimeTrigger(30, false));
    TestClock().Advance(30min);
    // The first run must be seen before the clock moves again. Two periods passed in one go would
    // fire once, and the wait for a second run would never end.
    EXPECT_TRUE(host_.WaitForRuns(1, kPipeWaitForever));
    TestClock().Advance(30min);
    EXPECT_TRUE(host_.WaitForRuns(2, kPipeWaitForever));
    EXPECT_EQ(log_->runs, 2);
}

} // namespace
} // namespace Platform::Background

namespace Platform::Background {
namespace {

TEST_F(BackgroundTaskHostTest, EndOfTheHostCancelsRunsStillGoingOn)
{
    // Declared outside the inner scope so that the run can still be inspected after its host is
    // gone.
    std::shared_ptr<BackgroundTaskRun> run;
    {
        // A local host is used instead of the fixture's, because its destructor has to run in the
        // middle of the test.
        BackgroundTaskHost host;
        host.RegisterEntryPoint(kEntry, [log = log_] { return std::make_shared<Probe>(log, true); });
        run = host.Run(kEntry);
        ASSERT_FALSE(run->IsCompleted());
    }
    EXPECT_EQ(log_->canceled, 1);
    EXPECT_EQ(log_->reason, BackgroundTaskCancellationReason::Terminating);
    EXPECT_TRUE(run->IsCompleted());
}

} // namespace
} // namespace Platform::Background
