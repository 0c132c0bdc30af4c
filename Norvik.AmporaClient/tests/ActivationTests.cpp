/*
 * Tests how a background activation that brings an app service connection becomes the
 * application's settings channel, and when it is turned away. A played desktop component connects
 * to the fixture's host under a chosen package family, and the tests then look at the stored
 * connection, the completed notices, the open activations and any exit request. One test hands
 * over a task instance without trigger details, and the last runs the launched component over
 * sockets, where completion has to be waited for.
 */
#include "Norvik.AmporaClient/tests/ShellTestSupport.h"
#include "Platform/core/Clock.h"
#include "Platform/winrt/CoreApplication.h"
#include "Platform/winrt/FullTrustProcessLauncher.h"
#include "Simulators/service/ServiceDaemon.h"
#include "Simulators/service/SimulatedService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace Norvik::AmporaClient::Testing {
namespace {

using AmporaClientLibrary::ViewModel::CommonViewModel;

class ActivationTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        completedToken = AppState::AddBackgroundCompleted([this] {
            {
                // The count changes under the mutex so that a waiter cannot miss it between
                // testing its condition and going to sleep. The lock ends before the notification,
                // so the woken thread need not wait for it.
                std::lock_guard lock(completedMutex);
                ++completed;
            }
            completedChanged.notify_all();
        });
    }

    // Connects a component that answers each request with "ok", whatever was asked. The family
    // name is what decides whether the application keeps it.
    std::unique_ptr<PlayedDesktopComponent> ConnectFrom(std::string family)
    {
        return std::make_unique<PlayedDesktopComponent>(
            Host(), [](const Platform::ValueSet&) { return Texts({{"response", "ok"}, {"qev", "False"}}); },
            std::move(family));
    }

    // An activation over sockets completes on the host's serving thread, after
    // the connection it stores has already woken the test.
    bool WaitForCompleted(int count)
    {
        // The condition is tested before sleeping, so a notice that came earlier still counts.
        // False means that 30 seconds of the platform clock passed without enough notices.
        std::unique_lock lock(completedMutex);
        return Platform::GetClock().WaitFor(lock, completedChanged, std::chrono::seconds(30),
                                            [&] { return completed >= count; });
    }

    std::atomic<int> completed = 0;
    std::mutex completedMutex;
    std::condition_variable completedChanged;
    // Declared last and so destroyed first: the handler is gone before the counter, mutex and
    // condition variable it uses.
    Platform::EventToken completedToken;
};

TEST_F(ActivationTest, ThePackagesOwnComponentBecomesTheSettingsChannel)
{
    auto component = ConnectFrom(Platform::PackageIdentity::FamilyName());
    const auto connection = AppState::AppServiceConnection();
    ASSERT_NE(connection, nullptr);
    // Both holders must have the very same connection, because code on either side sends through
    // its own.
    EXPECT_EQ(CommonViewModel::AppServiceConnection(), connection);
    EXPECT_EQ(completed.load(), 1);
    EXPECT_EQ(Host().OpenActivations(), 1u); // its deferral keeps the connection open
    EXPECT_TRUE(connection->IsOpen());
    EXPECT_EQ(AppServiceAccess::Instance().ServiceGetKrel("PowerControl.FastCharge").get(), "ok");
}

TEST_F(ActivationTest, AnotherPackagesConnectionIsNotKept)
{
    auto component = ConnectFrom("ZZ99.SomeoneElse_0000000000000");
    EXPECT_EQ(AppState::AppServiceConnection(), nullptr);
    EXPECT_EQ(CommonViewModel::AppServiceConnection(), nullptr);
    EXPECT_EQ(completed.load(), 0);
    // A refused activation must also be ended; a deferral left open would show here as 1.
    EXPECT_EQ(Host().OpenActivations(), 0u);
    EXPECT_NE(SavedLog().find("ZZ99.SomeoneElse_0000000000000\" is not kept"), std::string::npos);
    // Its close is no business of the application's.
    component->Close();
    EXPECT_FALSE(Platform::CoreApplication::ExitRequested());
}

TEST_F(ActivationTest, TheComponentClosingItsConnectionAsksTheApplicationToExit)
{
    int exits = 0;
    const auto token = Platform::CoreApplication::AddExiting([&] { ++exits; });
    auto component = ConnectFrom(Platform::PackageIdentity::FamilyName());
    component->Close();
    // Exactly one request: neither none nor a second one from the clean-up that follows the close.
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(Host().OpenActivations(), 0u); // the deferral was completed
}

TEST_F(ActivationTest, ACancelledTaskLetsTheConnectionGoAndTheNextLaunchStartsAgain)
{
    // Set by hand because no launch ran in this test. The cancellation has to clear it, or a later
    // launch would take the component as already started.
    AppServiceAccess::Instance().DesktopLaunched = true;
    auto component = ConnectFrom(Platform::PackageIdentity::FamilyName());
    Host().CancelAll(Platform::Background::BackgroundTaskCancellationReason::Abort);
    EXPECT_FALSE(AppServiceAccess::Instance().DesktopLaunched);
    EXPECT_EQ(Host().OpenActivations(), 0u);
    EXPECT_FALSE(Platform::CoreApplication::ExitRequested());
}

TEST_F(ActivationTest, WithTheInProcessRoadOpenNothingIsKept)
{
    // Set before connecting, since the choice is made as the activation arrives; even the
    // package's own family is then refused.
    AppState::IsBraxisAccess = true;
    auto component = ConnectFrom(Platform::PackageIdentity::FamilyName());
    EXPECT_EQ(AppState::AppServiceConnection(), nullptr);
    EXPECT_EQ(completed.load(), 0);
    EXPECT_EQ(Host().OpenActivations(), 0u);
}

TEST_F(ActivationTest, AnActivationOfAnotherKindDoesNothing)
{
    // A task instance whose trigger details are null. It counts the deferrals asked of it, so the
    // test can see that none is taken for an activation that is not an app service's.
    struct NoDetails final : Platform::Background::IBackgroundTaskInstance {
        std::shared_ptr<Platform::Background::BackgroundTaskDeferral> GetDeferral() override
        {
            ++deferrals;
            return std::make_shared<Platform::Background::BackgroundTaskDeferral>(nullptr);
        }
        Platform::EventToken AddCanceled(Platform::Background::BackgroundTaskCanceledHandler) override { return {}; }
        std::shared_ptr<Platform::Background::BackgroundTriggerDetails> TriggerDetails() const override
        {
            return nullptr;
        }
        void Progress(std::uint32_t) override {}
        std::uint32_t Progress() const override { return 0; }
        std::string InstanceId() const override { return "1"; }
        std::string TaskId() const override { return {}; }
        std::string TaskName() const override { return {}; }
        int deferrals = 0;
    };
    // The activation object is called directly here, because the host's activations come with
    // connection details.
    const auto instance = std::make_shared<NoDetails>();
    const auto activation = std::make_shared<AppServiceActivation>();
    activation->OnBackgroundActivated({instance});
    EXPECT_EQ(instance->deferrals, 0);
    EXPECT_EQ(AppState::AppServiceConnection(), nullptr);
}

// The whole road on sockets: the application serves its app service, the
// launcher starts the desktop component from the manifest, the component
// connects back and answers from the service daemon's firmware.
TEST_F(ActivationTest, TheLaunchedComponentConnectsBackAndAnswers)
{
    Simulators::Service::SimulatedService service;
    Simulators::Service::ServiceDaemon daemon(service.SharedCore());
    ASSERT_TRUE(daemon.Start());
    // The service has to be listening before the launch, as the started component connects back to
    // it.
    ASSERT_TRUE(Host().Serve("NorvikAmporaDesktopService"));
    Platform::WinRT::Testing::WriteFullTrustManifest(DESKTOP_COMPONENT_PROGRAM);

    auto& access = AppServiceAccess::Instance();
    access.LaunchDesktopApp().get();
    ASSERT_TRUE(access.DesktopLaunched);
    // The launch call returning does not mean the component has connected, so the notice is waited
    // for before the connection is read.
    ASSERT_TRUE(WaitForCompleted(1));
    ASSERT_NE(AppState::AppServiceConnection(), nullptr);
    EXPECT_EQ(completed.load(), 1);
    EXPECT_EQ(access.ServiceGetKrel("PowerControl.BatterySwitchThreshold").get(), "80");
    EXPECT_EQ(access.ValidateAmpora().get(), "");
    EXPECT_EQ(AppState::IsValidationFailure.load(), 0);

    // The application going away closes the connection, and the component ends.
    AppState::AppServiceConnection()->Close();
    // The component's process is waited for before the daemon it gets its answers from is stopped.
    EXPECT_TRUE(Platform::WinRT::Testing::WaitForFullTrustExits(std::chrono::minutes(1)));
    daemon.Stop();
}

} // namespace
} // namespace Norvik::AmporaClient::Testing
