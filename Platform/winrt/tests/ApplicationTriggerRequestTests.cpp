/*
 * Follows an application trigger request from the asking side to a finished task. A request is
 * stored as a JSON file in the package's triggers folder; a host that serves requests takes the
 * files, starts the tasks registered for that trigger and reports the runs to a callback. The
 * fixture records task names from that callback, counts runs through a shared counter and counts
 * the files left over. Together these show that requests wait for a host, are used up once, and
 * cannot block the queue when damaged.
 */
#include "Platform/pipes/PipeConnection.h"
#include "Platform/winrt/ApplicationTriggerRequests.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/BackgroundTaskHost.h"
#include "Platform/winrt/PackageIdentity.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace Platform::Background {
namespace {

// Links the two halves: the task is registered under this entry point, and the host maps the same
// string to a factory. If they differed, a request would find no code to run.
constexpr const char* kEntry = "Norvik.AmporaBackgroundTask.Counted";

// Shares its counter with the fixture, so the count can still be read after the host has let the
// task object go.
class Counted final : public IBackgroundTask {
public:
    explicit Counted(std::shared_ptr<std::atomic<int>> runs) : runs_(std::move(runs)) {}
    void Run(const std::shared_ptr<IBackgroundTaskInstance>&) override { ++*runs_; }

private:
    std::shared_ptr<std::atomic<int>> runs_;
};

// A process without a task host (the application's) requests; a host of the
// background process takes the requests.
class ApplicationTriggerRequestTest : public Platform::Testing::PlatformTest {
protected:
    // Returns the trigger because its id is what a queued request refers to; the registration
    // itself is not needed afterwards.
    std::shared_ptr<const ApplicationTrigger> RegisterTask(const char* name)
    {
        auto trigger = std::make_shared<const ApplicationTrigger>();
        BackgroundTaskBuilder builder;
        builder.Name = name;
        builder.TaskEntryPoint = kEntry;
        builder.SetTrigger(trigger);
        (void)builder.Register();
        return trigger;
    }

    std::unique_ptr<BackgroundTaskHost> StartHost()
    {
        auto host = std::make_unique<BackgroundTaskHost>();
        // Registered before serving begins, since requests already in the folder may start at
        // once. The counter is captured by value as a shared_ptr, so it does not depend on the
        // fixture.
        host->RegisterEntryPoint(kEntry, [runs = runs_] { return std::make_shared<Counted>(runs); });
        // Captures the fixture, so the host has to end first; the tests keep it in a local
        // variable for that. The lock is needed because the test's thread reads the same list.
        const bool serving = host->ServeApplicationTriggerRequests([this](const BackgroundTaskRuns& runs) {
            std::lock_guard lock(mutex_);
            for (const auto& run : runs) {
                started_.push_back(run->TaskName());
            }
            cv_.notify_all();
        });
        EXPECT_TRUE(serving);
        return host;
    }

    // Waits (on the process clock, which only the host's work moves on) for `count` starts.
    std::vector<std::string> WaitForStarts(std::size_t count)
    {
        // Returns a copy made under the lock. Waiting for at least count, not exactly count, lets
        // surplus starts show up when the caller compares the list.
        std::unique_lock lock(mutex_);
        (void)GetClock().WaitFor(lock, cv_, kPipeWaitForever, [&] { return started_.size() >= count; });
        return started_;
    }

    std::size_t QueuedRequests() const
    {
        std::size_t queued = 0;
        std::error_code error;
        const auto folder = Root() / "winrt" / "background" / PackageIdentity::FamilyName() / "triggers";
        // The error_code form turns a folder that does not exist yet into an empty listing, which
        // counts as 0 queued requests instead of throwing.
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            queued += entry.path().extension() == ".json" ? 1 : 0;
        }
        return queued;
    }

    std::shared_ptr<std::atomic<int>> runs_ = std::make_shared<std::atomic<int>>(0);
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<std::string> started_;
};

TEST_F(ApplicationTriggerRequestTest, ARequestMadeWithoutAHostRunsWhenTheBackgroundProcessStarts)
{
    const auto trigger = RegisterTask("ApplicationTriggeredICSService");
    EXPECT_EQ(trigger->RequestAsync().get(), ApplicationTriggerResult::Allowed);
    EXPECT_EQ(trigger->RequestAsync().get(), ApplicationTriggerResult::Allowed);
    // Two requests for one trigger stay two files; they are not merged, and both lead to a run
    // below.
    EXPECT_EQ(QueuedRequests(), 2u);
    auto host = StartHost();
    EXPECT_EQ(WaitForStarts(2), (std::vector<std::string>{"ApplicationTriggeredICSService", "ApplicationTriggeredICSService"}));
    // Read right after the wait, so the task must have run before the callback hears of it.
    EXPECT_EQ(runs_->load(), 2);
    EXPECT_EQ(QueuedRequests(), 0u);
}

TEST_F(ApplicationTriggerRequestTest, ARequestReachesARunningBackgroundProcess)
{
    const auto trigger = RegisterTask("ApplicationTriggeredICSService");
    auto host = StartHost();
    // Starting a host with an empty queue must not run the task on its own.
    EXPECT_EQ(runs_->load(), 0);
    // Queued as the application's process queues it, while the host runs.
    ASSERT_TRUE(Detail::QueueApplicationTriggerRequest(trigger->Id()));
    EXPECT_EQ(WaitForStarts(1), std::vector<std::string>{"ApplicationTriggeredICSService"});
    ASSERT_TRUE(Detail::QueueApplicationTriggerRequest(trigger->Id()));
    // The count is a running total: 2 means the first start plus one more, so the host kept
    // watching after it had served a request.
    EXPECT_EQ(WaitForStarts(2).size(), 2u);
    EXPECT_EQ(runs_->load(), 2);
    EXPECT_EQ(QueuedRequests(), 0u);
}

TEST_F(ApplicationTriggerRequestTest, AStoppedHostLeavesLaterRequestsQueued)
{
    const auto trigger = RegisterTask("ApplicationTriggeredICSService");
    // Starts a host and destroys it at once. The destruction must end the watching, or the next
    // request would be taken and not stay queued.
    StartHost().reset();
    EXPECT_EQ(trigger->RequestAsync().get(), ApplicationTriggerResult::Allowed);
    EXPECT_EQ(QueuedRequests(), 1u);
    EXPECT_EQ(runs_->load(), 0);
}

TEST_F(ApplicationTriggerRequestTest, AnUnknownTriggerOrADamagedRequestStartsNothing)
{
    const auto trigger = RegisterTask("ApplicationTriggeredICSService");
    const auto folder = Root() / "winrt" / "background" / PackageIdentity::FamilyName() / "triggers";
    std::filesystem::create_directories(folder);
    // Three bad files: an id of the wrong type, text that is not JSON, and a well-formed id that
    // matches no trigger. The valid request queued afterwards must still get through.
    std::ofstream(folder / "00000000000000000001-a.json") << "{\"triggerId\": 7}";
    std::ofstream(folder / "00000000000000000002-b.json") << "not json";
    std::ofstream(folder / "00000000000000000003-c.json") << "{\"triggerId\": \"no such trigger\"}";
    EXPECT_EQ(trigger->RequestAsync().get(), ApplicationTriggerResult::Allowed);
    auto host = StartHost();
    EXPECT_EQ(WaitForStarts(1), std::vector<std::string>{"ApplicationTriggeredICSService"});
    // The bad files are gone as well, so a later host does not meet them again.
    EXPECT_EQ(QueuedRequests(), 0u);
    EXPECT_EQ(runs_->load(), 1);
}

} // namespace
} // namespace Platform::Background
