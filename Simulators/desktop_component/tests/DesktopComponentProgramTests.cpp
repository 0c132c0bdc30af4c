/*
 * Runs the desktop component as its real, separate program and talks to it over the platform's
 * app-service connection. The fixture plays the package: it starts the service daemon, listens as
 * the app service, spawns the program and keeps the connection that the program opens. Requests go
 * from the tests to the program, which puts them to the daemon's simulated service and replies on
 * the same connection. Closing that connection is what makes the program exit, so teardown depends
 * on it.
 */
#include "Norvik.AmporaClientLibrary/Helpers/XmlHelper.h"
#include "Norvik.AmporaClientLibrary/KRELAccess/AppServiceAccess.h"
#include "Norvik.AmporaClientLibrary/ViewModel/CommonViewModel.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/AppServiceConnection.h"
#include "Platform/winrt/PackageIdentity.h"
#include "Simulators/service/ServiceDaemon.h"
#include "Simulators/service/SimulatedService.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <thread>
#include <vector>

// Handed to posix_spawn so that the program inherits this environment, where it looks up
// $NORVIK_PLATFORM_ROOT.
extern char** environ;

namespace Simulators::DesktopComponent {
namespace {

using Norvik::AmporaClientLibrary::Helpers::XmlHelper;
using Norvik::AmporaClientLibrary::KRELAccess::AppServiceAccess;
using Norvik::AmporaClientLibrary::ViewModel::CommonViewModel;
using Norvik::AmporaClientLibrary::Helpers::XmlHelperError;
using Norvik::AmporaClientLibrary::Helpers::PowerControl::GetPeakShiftTimesOutput;
using Norvik::AmporaClientLibrary::Helpers::PowerControl::GetPeakShiftTimesOutputKrel;

constexpr const char* kService = "NorvikAmporaDesktopService";

// The package's side: the service daemon on sockets, an app service, and
// the component's program started against them.
class DesktopComponentProgramTest : public Platform::Testing::PlatformTest {
protected:
    // The daemon has to be up before Launch, because the program reaches the firmware only through
    // it.
    void SetUp() override { ASSERT_TRUE(daemon.Start()); }

    // The order matters: closing the connection raises the program's closed event and so ends it,
    // and the waits below return only once it has ended. The daemon stops last, so it is there for
    // as long as the program runs.
    void TearDown() override
    {
        if (connection) {
            connection->Close();
        }
        if (pid > 0) {
            int status = 0;
            waitpid(pid, &status, 0);
        }
        // Destroying a joinable std::thread terminates the process, and this thread uses the
        // fixture's pid and listener, so it is joined before they go.
        if (watcher.joinable()) {
            watcher.join();
        }
        daemon.Stop();
    }

    // Starts the program and takes its connection; nullptr when it never came.
    std::shared_ptr<Platform::AppServiceConnection> Launch(std::vector<std::string> args)
    {
        // The listener exists before the program is spawned, since the program tries to open the
        // service once and exits with 1 on failure.
        listener = Platform::AppServiceListener::Create(kService);
        if (!listener) {
            return nullptr;
        }
        // posix_spawn does no PATH search, so the first argument serves as both the path to run
        // and argv[0].
        args.insert(args.begin(), DESKTOP_COMPONENT_PROGRAM);
        args.insert(args.end(), {"--family", Platform::PackageIdentity::FamilyName(), "--service", kService});
        std::vector<char*> argv;
        // The pointers refer to the strings in args, which must not change or grow from here until
        // the spawn.
        for (auto& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            return nullptr;
        }
        // A program that ends without connecting must not leave Accept waiting.
        watcher = std::thread([this] {
            int status = 0;
            if (waitpid(pid, &status, 0) == pid) {
                pid = -1;
                listener->Stop();
            }
        });
        connection = listener->Accept(Platform::Milliseconds::max());
        return connection;
    }

    Platform::ValueSet Request(const char* kind, const char* name)
    {
        Platform::ValueSet request;
        request.Insert("request", std::string(kind));
        request.Insert("value", std::string(name));
        return request;
    }

    // Declared before the daemon, which is built from its shared core; members are destroyed in
    // reverse, so the service also outlives the daemon.
    Service::SimulatedService service;
    Service::ServiceDaemon daemon{service.SharedCore()};
    std::unique_ptr<Platform::AppServiceListener> listener;
    std::shared_ptr<Platform::AppServiceConnection> connection;
    pid_t pid = -1;
    std::thread watcher;
};

// The reply has to parse as the type without a namespace and to be refused by the namespaced one;
// checking both shows that the root really carries none.
TEST_F(DesktopComponentProgramTest, APeakShiftGetReadsAsTheAppServiceRecord)
{
    auto desktop = Launch({});
    ASSERT_TRUE(desktop);
    EXPECT_EQ(desktop->CallerPackageFamilyName(), Platform::PackageIdentity::FamilyName());
    const auto response = desktop->SendMessageAsync(Request("getKrel", "PowerControl.PeakShift")).get();
    ASSERT_EQ(response.Status, Platform::AppServiceResponseStatus::Success);
    const std::string document = response.Message.TryGetString("response").value_or("");
    EXPECT_TRUE(XmlHelper::DeserializeFromXmlString<GetPeakShiftTimesOutputKrel>(document).has_value());
    EXPECT_THROW(XmlHelper::DeserializeFromXmlString<GetPeakShiftTimesOutput>(document), XmlHelperError);
    EXPECT_EQ(response.Message.TryGetString("qev"), "False");
}

// Here the library's own client sends the request. The managed flag sets status 6 while the
// setting's value, "0", still comes through. The view model's state is shared by the process, so
// it is reset before and after.
TEST_F(DesktopComponentProgramTest, ManagedGivesTheLibraryStatus6)
{
    auto desktop = Launch({"--managed"});
    ASSERT_TRUE(desktop);
    CommonViewModel::ResetSharedStateForTest();
    CommonViewModel::SetAppServiceConnection(desktop);
    EXPECT_EQ(AppServiceAccess::Instance().ServiceGetKrel("PowerControl.DeviceMode").get(), "0");
    EXPECT_EQ(CommonViewModel::IsValidationFailure.load(), 6);
    CommonViewModel::ResetSharedStateForTest();
}

TEST_F(DesktopComponentProgramTest, APackageOfAnotherFamilyGetsNoAnswer)
{
    // Changes the family this process reports, which Launch then passes as --family. The program
    // connects to that package but still compares it with its own family, and the two differ.
    Platform::SetPackageFamilyNameForTest("Other.Package_x1y2z3");
    auto desktop = Launch({});
    ASSERT_TRUE(desktop);
    // No reply will come, so the test clock is left to advance by itself and the wait for one can
    // end.
    TestClock().SetAutoAdvance(true);
    EXPECT_EQ(desktop->SendMessageAsync(Request("getKrel", "PowerControl.DeviceMode")).get().Status,
              Platform::AppServiceResponseStatus::Failure);
    Platform::ResetPackageIdentityForTest();
}

} // namespace
} // namespace Simulators::DesktopComponent
