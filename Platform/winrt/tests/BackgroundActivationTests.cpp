/*
 * Tests a host that turns each incoming app service connection into a background activation of an
 * application object inside the same process. The application notes who called, may take a
 * deferral to keep the activation alive, and echoes requests on the connection. An activation
 * lasts as long as its deferral: completing it, taking none, or throwing from the handler ends
 * that connection and leaves the others alone. The host refers to the application without keeping
 * it alive, and cancels what is still open when it is destroyed.
 */
#include "Platform/core/Clock.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/AppServiceConnection.h"
#include "Platform/winrt/BackgroundActivation.h"
#include "Platform/winrt/PackageIdentity.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace Platform::Background {
namespace {

constexpr const char* kService = "NorvikAmporaDesktopService";
// An upper limit for each wait; a wait whose condition is met returns sooner.
constexpr auto kWait = std::chrono::minutes(1);

// Keeps each activation's deferral (when asked) and answers its requests.
class Application final : public IBackgroundActivatedHandler {
public:
    // The tests change these two flags only between activations: after WaitForHandled has returned
    // and before the next Open.
    bool keep = true;
    bool fail = false;

    // The host counts an activation as it starts; a test that reads what the
    // handler did waits for this count instead.
    void OnBackgroundActivated(const BackgroundActivatedEventArgs& args) override
    {
        // Counts in a destructor so that a handler that throws is counted too. By then Handle has
        // released its own lock, which matters because the mutex is not recursive. The inner block
        // unlocks before notifying, so a woken waiter can take the mutex straight away.
        struct Handled {
            Application& application;
            ~Handled()
            {
                {
                    std::lock_guard lock(application.mutex);
                    ++application.handled;
                }
                application.handledChanged.notify_all();
            }
        } done{*this};
        Handle(args);
    }

    bool WaitForHandled(std::size_t count)
    {
        std::unique_lock lock(mutex);
        return GetClock().WaitFor(lock, handledChanged, kWait, [&] { return handled >= count; });
    }

    // Guards the counter and the lists below, which are filled by the handler and read by the
    // test's thread.
    std::mutex mutex;
    std::condition_variable handledChanged;
    std::size_t handled = 0;
    std::vector<std::pair<std::string, std::string>> activations; // service, caller's family
    std::vector<std::shared_ptr<BackgroundTaskDeferral>> deferrals;
    std::vector<BackgroundTaskCancellationReason> cancellations;
    std::vector<EventToken> canceledTokens;

private:
    void Handle(const BackgroundActivatedEventArgs& args)
    {
        // Null when the activation was not caused by an app service; it is then recorded with
        // empty strings and gets no deferral.
        const auto details = std::dynamic_pointer_cast<AppServiceTriggerDetails>(args.TaskInstance->TriggerDetails());
        std::lock_guard lock(mutex);
        activations.push_back({details ? details->Name() : "", details ? details->CallerPackageFamilyName() : ""});
        // Throws after the activation is recorded but before a deferral exists, so nothing is left
        // that could hold the activation open.
        if (fail) {
            throw std::runtime_error("the application failed");
        }
        if (!keep || !details) {
            return;
        }
        // Storing the deferral keeps the activation, and with it the connection, open after this
        // method returns.
        deferrals.push_back(args.TaskInstance->GetDeferral());
        canceledTokens.push_back(args.TaskInstance->AddCanceled(
            [this](const std::shared_ptr<IBackgroundTaskInstance>&, BackgroundTaskCancellationReason reason) {
                // Takes the same mutex as the handler, so a test must not hold it while something
                // cancels the run.
                std::lock_guard lock(mutex);
                cancellations.push_back(reason);
            }));
        // Captures nothing, so answering a request needs neither the application object nor its
        // lock.
        details->AppServiceConnection()->AddRequestReceived([](const std::shared_ptr<AppServiceRequest>& request) {
            ValueSet reply;
            reply.Insert("echo", request->Message().TryGetString("say").value_or(""));
            (void)request->SendResponseAsync(reply).get();
        });
    }
};

class BackgroundActivationTest : public Platform::Testing::PlatformTest {
protected:
    std::shared_ptr<Application> application = std::make_shared<Application>();

    // A caller of this process's package opening the served service over its socket.
    static std::unique_ptr<AppServiceConnection> Open()
    {
        auto connection = std::make_unique<AppServiceConnection>();
        connection->AppServiceName(kService);
        connection->PackageFamilyName(PackageIdentity::FamilyName());
        EXPECT_EQ(connection->OpenAsync().get(), AppServiceConnectionStatus::Success);
        return connection;
    }

    // Gives three distinct results: the echoed text, an empty string for an answer without "echo",
    // and "no answer" when the send failed.
    static std::string Say(AppServiceConnection& connection, const char* text)
    {
        ValueSet message;
        message.Insert("say", std::string(text));
        const auto response = connection.SendMessageAsync(message).get();
        return response.Status == AppServiceResponseStatus::Success ? response.Message.TryGetString("echo").value_or("")
                                                                     : "no answer";
    }
};

TEST_F(BackgroundActivationTest, EachConnectionActivatesWithTheCallersFamilyAndLivesWhileItsDeferralIsHeld)
{
    InProcessAppServiceHost host(application);
    ASSERT_TRUE(host.Serve(kService));
    auto caller = Open();
    ASSERT_TRUE(host.WaitForActivations(1, kWait));
    ASSERT_TRUE(application->WaitForHandled(1));
    {
        // Held in a block of its own, so the lock is free again before the exchanges that follow.
        std::lock_guard lock(application->mutex);
        ASSERT_EQ(application->activations.size(), 1u);
        EXPECT_EQ(application->activations[0],
                  (std::pair<std::string, std::string>{kService, PackageIdentity::FamilyName()}));
    }
    EXPECT_EQ(Say(*caller, "hello"), "hello");
    EXPECT_EQ(host.OpenActivations(), 1u);

    // Its end closes the connection, as the system does; the caller hears
    // of it on its reader, which may come after a failed send.
    std::promise<void> closed;
    auto heard = closed.get_future();
    const auto token = caller->AddServiceClosed([&](AppServiceClosedStatus) { closed.set_value(); });
    // Completing the one deferral ends the activation at once: the open count is expected to be 0
    // on the next line, without a wait.
    application->deferrals.front()->Complete();
    EXPECT_EQ(host.OpenActivations(), 0u);
    EXPECT_EQ(Say(*caller, "again"), "no answer");
    EXPECT_EQ(heard.wait_for(kWait), std::future_status::ready);
    // The callback refers to a local promise, so it is removed before that goes out of scope.
    caller->RemoveServiceClosed(token);
    EXPECT_FALSE(caller->IsOpen());
}

TEST_F(BackgroundActivationTest, AnActivationWithoutDeferralOrWhoseHandlerFailedEndsItsConnectionOnly)
{
    InProcessAppServiceHost host(application);
    ASSERT_TRUE(host.Serve(kService));
    application->keep = false;
    auto plain = Open();
    ASSERT_TRUE(host.WaitForActivations(1, kWait));
    ASSERT_TRUE(application->WaitForHandled(1));
    // Opening succeeded, but the handler returned without a deferral, so the activation was over
    // before this request could be answered.
    EXPECT_EQ(Say(*plain, "hello"), "no answer");

    // The keep flag is still false, but the handler tests this flag first, so the failure path is
    // the one taken.
    application->fail = true;
    auto failing = Open();
    ASSERT_TRUE(host.WaitForActivations(2, kWait));
    ASSERT_TRUE(application->WaitForHandled(2));
    EXPECT_EQ(Say(*failing, "hello"), "no answer");

    application->keep = true;
    application->fail = false;
    // A third connection on the same host works in full, so the two that ended did not affect the
    // service.
    auto kept = Open();
    ASSERT_TRUE(host.WaitForActivations(3, kWait));
    ASSERT_TRUE(application->WaitForHandled(3));
    EXPECT_EQ(Say(*kept, "hello"), "hello");
}

TEST_F(BackgroundActivationTest, AGoneApplicationGetsNothingAndItsCallersAreTurnedAway)
{
    auto gone = std::make_shared<Application>();
    InProcessAppServiceHost host(gone);
    // Drops the test's own reference. Had the host kept one, the application would live on and
    // echo the text below.
    gone.reset();
    ASSERT_TRUE(host.Serve(kService));
    // The open itself still succeeds; the caller learns that nobody is there when its request
    // fails.
    auto caller = Open();
    EXPECT_EQ(Say(*caller, "hello"), "no answer");
}

TEST_F(BackgroundActivationTest, TheHostsEndCancelsTheActivationsStillHeld)
{
    // Declared outside the block so the caller outlives the host: the activation is still held
    // when the host ends, and the cancellation comes from that end.
    std::unique_ptr<AppServiceConnection> caller;
    {
        InProcessAppServiceHost host(application);
        ASSERT_TRUE(host.Serve(kService));
        caller = Open();
        ASSERT_TRUE(host.WaitForActivations(1, kWait));
        ASSERT_TRUE(application->WaitForHandled(1));
        // One service, one server.
        InProcessAppServiceHost second(std::make_shared<Application>());
        EXPECT_FALSE(second.Serve(kService));
    }
    // Taken after the block, when the host's destructor has finished. Holding it during the
    // destruction would deadlock with the cancel handler, which needs the same mutex.
    std::lock_guard lock(application->mutex);
    EXPECT_EQ(application->cancellations, std::vector<BackgroundTaskCancellationReason>{
                                              BackgroundTaskCancellationReason::Terminating});
}

} // namespace
} // namespace Platform::Background
