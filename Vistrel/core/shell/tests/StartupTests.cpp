/*
 * Runs whole application starts inside the test process, on a simulated desktop, registry and
 * clock. A test first arranges the settings, the machine or an already running instance, then
 * hands a command line to Run, which builds a fresh application, calls InitInstance and copies out
 * what it found. The hook before the message loop posts the end of the session, so a start that
 * gets that far still comes back. InitInstance is expected to return FALSE throughout, so the
 * tests tell outcomes apart by side effects: posted messages, registry keys, windows, gamma ramps
 * and pipe requests.
 */
#include "Vistrel/core/product/App.h"
#include "Vistrel/core/product/CTintaraApp.h"
#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/shell/CommandLineActions.h"
#include "Vistrel/core/shell/Product.h"
#include "Vistrel/core/shell/tests/ShellFixture.h"
#include "Vistrel/core/system/ClientId.h"

#include "Simulators/display_service/GenericPipeService.h"
#include "Simulators/display_service/SessionPipeService.h"
#include "Vistrel/plugins/service/PipeMessage.h"

#include "Platform/core/DebugOutput.h"
#include "Platform/desktop/MessageQueue.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace Lumira {
namespace {

class StartupTest : public Testing::ShellTest {
protected:
    // One run of the application with these arguments; `beforeLoop` runs on
    // the main thread once the message loop is about to start.
    BOOL Run(std::vector<std::string> arguments, std::function<void(HWND)> beforeLoop = {})
    {
        // Both application objects live only for this call, so a test can look at live state only
        // from `beforeLoop`; anything wanted later must be copied into the fixture, as running_
        // is.
        CTintaraApp theApp;
        App application([](App& app) { return std::make_unique<Product>(&app); });
        theApp.SetApplication(&application);
        theApp.SetCommandLine(std::move(arguments));
        // Capturing by reference is fine because the hook is called from within InitInstance,
        // while `beforeLoop` still exists. A failing ASSERT in it leaves only the lambda, not the
        // test.
        theApp.SetBeforeMessageLoop([&](HWND window) {
            if (beforeLoop) {
                beforeLoop(window);
            }
            // Posted rather than sent: the message waits in the queue until the loop takes it,
            // after `beforeLoop` has looked at the window.
            ASSERT_TRUE(Platform::PostMessage(window, WM_ENDSESSION, 0, 0));
        });
        looped_ = false;
        const BOOL result = theApp.InitInstance();
        looped_ = sawLoop_;
        running_ = theApp.GetRunningInstance();
        return result;
    }

    // Pass the result as `beforeLoop` to a start that should end early; if the hook is never
    // called, looped_ stays false.
    std::function<void(HWND)> MarkLoop()
    {
        return [this](HWND) { sawLoop_ = true; };
    }

    // Copied from sawLoop_ after each run, so it says something only about runs that were given
    // MarkLoop(); with another hook it stays false even when the loop ran.
    bool looped_ = false;
    bool sawLoop_ = false;
    // Empty when the last start found no other instance; otherwise it holds that instance's
    // process id and whether it was asked to show itself.
    std::optional<CTintaraApp::RunningInstance> running_;
};

// The vector comparison fixes the order too: the input switch 3261 must be queued before 3251, the
// command that shows the window.
TEST_F(StartupTest, ARequestBesideARunningInstancePostsItsCommandThenShow)
{
    HWND running = StartRunningInstance();
    EXPECT_FALSE(Run({"vistrelrequest://switchinput&hdmi"}));
    EXPECT_EQ(CommandsPostedTo(running), (std::vector<WPARAM>{3261, 3251}));
}

TEST_F(StartupTest, ASecondStartupLaunchEndsSilently)
{
    HWND running = StartRunningInstance();
    // With the setting at 0 a startup launch ends for that reason alone, so it is switched on here
    // to leave the running instance as the cause.
    SetUserDword("RunAtStartup", 1);
    EXPECT_FALSE(Run({"startup_folder"}));
    EXPECT_TRUE(CommandsPostedTo(running).empty());
    // The instance must still have been found: silence means it was not asked to show, not that it
    // was missed.
    ASSERT_TRUE(running_);
    EXPECT_FALSE(running_->askedToShow);
}

TEST_F(StartupTest, ASecondPlainStartShowsTheRunningInstanceNotTheStoredWindow)
{
    HWND running = StartRunningInstance();
    // A stale handle is stored on purpose. Command 3251 must still reach the window made above, so
    // the instance has to be found by some other way than this value.
    ASSERT_TRUE(
        Platform::RegistryKey::Create(HKEY_CURRENT_USER, "Software\\Lumira\\Norvik Vistrel")->SetQword("HWND", 0x1234));
    EXPECT_FALSE(Run({}));
    EXPECT_EQ(CommandsPostedTo(running), (std::vector<WPARAM>{3251}));
    ASSERT_TRUE(running_);
    // The fixture's "other" instance is a window of this very process, hence the test's own
    // process id.
    EXPECT_EQ(running_->processId, static_cast<DWORD>(::getpid()));
    EXPECT_TRUE(running_->askedToShow);
}

TEST_F(StartupTest, ARequestWithoutARunningInstanceStartsNothing)
{
    EXPECT_FALSE(Run({"vistrelrequest://toggleinput"}, MarkLoop()));
    EXPECT_FALSE(looped_);
    EXPECT_FALSE(AnyWindowCreatedOfMainClass());
}

TEST_F(StartupTest, AStartupLaunchWithRunAtStartupOffEndsBeforeAnyWindow)
{
    SetUserDword("RunAtStartup", 0);
    // Both spellings of a startup launch must obey the setting, so each gets a run of its own and
    // names itself in a failure message.
    for (const char* argument : {"startup_folder", "vistrelrequest://startup"}) {
        EXPECT_FALSE(Run({argument}, MarkLoop())) << argument;
        EXPECT_FALSE(looped_) << argument;
    }
    EXPECT_FALSE(AnyWindowCreatedOfMainClass());
}

TEST_F(StartupTest, UninstallEndsTheInstanceResetsEveryAttachedRampAndRemovesItsKeys)
{
    HWND running = StartRunningInstance();
    RunInstall();
    ASSERT_TRUE(Platform::RegistryKey::Create(HKEY_CLASSES_ROOT, "lumiracommand\\shell\\open\\command"));
    ASSERT_TRUE(Platform::RegistryKey::Create(HKEY_CLASSES_ROOT, "lumiracommand\\DefaultIcon"));
    // DISPLAY1 starts with a visibly changed ramp, the last entry of its first channel lowered to
    // 100, so finding the identity ramp later proves that it was written back.
    Platform::GammaRamp dim = Platform::IdentityGammaRamp();
    dim[0][255] = 100;
    HDC dc = Platform::CreateDC("", "\\\\.\\DISPLAY1");
    ASSERT_TRUE(Platform::SetDeviceGammaRamp(dc, dim));
    Platform::DeleteDC(dc);

    EXPECT_FALSE(Run({"uninstall"}));

    // The instance never closes: 100 ms, then 150 steps of 100 ms.
    Platform::Milliseconds waited{0};
    // The sleeps are those recorded by the test clock, so the 15.1 seconds are added up and not
    // really spent.
    for (auto sleep : TestClock().Sleeps()) {
        waited += sleep;
    }
    EXPECT_EQ(waited, Platform::Milliseconds(15100));
    bool quitPosted = false;
    for (const auto& op : Platform::DesktopOperations()) {
        quitPosted = quitPosted || (op.operation == "PostMessage" && op.hwnd == running && op.message == WM_QUIT);
    }
    EXPECT_TRUE(quitPosted);
    for (const char* device : {"\\\\.\\DISPLAY1", "\\\\.\\DISPLAY3"}) {
        EXPECT_EQ(*Platform::LastGammaRamp(device), Platform::IdentityGammaRamp()) << device;
        // DISPLAY3 was never dimmed, so its ramp alone would prove nothing; the count shows that
        // it was set at least once.
        EXPECT_GE(Platform::GammaRampSetCount(device), 1u) << device;
    }
    // A source that is not attached to the desktop is left alone.
    EXPECT_EQ(Platform::GammaRampSetCount("\\\\.\\DISPLAY2"), 0u);
    EXPECT_FALSE(Platform::RegistryKey::Open(HKEY_LOCAL_MACHINE, ClientIdKeyPath()));
    EXPECT_FALSE(Platform::RegistryKey::Open(HKEY_CLASSES_ROOT, "lumiracommand"));
    // Uninstalling takes away the client id key and the lumiracommand tree but leaves the
    // norvikvistrel protocol key that the install registered.
    EXPECT_TRUE(Platform::RegistryKey::Open(HKEY_CLASSES_ROOT, "norvikvistrel"));
}

// The word "uninstall" counts only as an argument of its own. Here it is the tail of a protocol
// URL, and the client id key must survive.
TEST_F(StartupTest, UninstallInsideAProtocolUrlRunsNoUninstall)
{
    RunInstall();
    EXPECT_FALSE(Run({"norvikvistrel://x/uninstall"}));
    // The run's own gamma plug-in loads the ramps, so only the key tells.
    EXPECT_TRUE(Platform::RegistryKey::Open(HKEY_LOCAL_MACHINE, ClientIdKeyPath()));
}

TEST_F(StartupTest, InstallTwiceRegistersTheProtocolAndKeepsOneClientId)
{
    EXPECT_FALSE(Run({"-install"}));
    const std::string first = ReadClientId();
    EXPECT_FALSE(Run({"-install"}));
    // Without this check two failed installs would pass the comparison below, since two empty ids
    // are equal.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(ReadClientId(), first);
    auto protocol = Platform::RegistryKey::Open(HKEY_CLASSES_ROOT, "norvikvistrel");
    ASSERT_TRUE(protocol);
    EXPECT_EQ(protocol->GetString(""), "URL:Norvik Vistrel Protocol");
    EXPECT_EQ(protocol->GetString("URL Protocol"), "");
    // The quotes around %1 keep a URL with spaces together as one argument when the shell starts
    // the program.
    EXPECT_EQ(Platform::RegistryKey::Open(HKEY_CLASSES_ROOT, "norvikvistrel\\shell\\open\\command")->GetString(""),
              "\"C:\\Program Files\\Norvik Vistrel\\Vistrel.exe\" \"%1\"");
    EXPECT_EQ(Platform::RegistryKey::Open(HKEY_CLASSES_ROOT, "norvikvistrel\\DefaultIcon")->GetString(""),
              "\"Vistrel.exe,1\"");
    EXPECT_EQ(Platform::RegistryKey::Open(HKEY_LOCAL_MACHINE, ClientIdKeyPath())->GetDword("Supported"), 1u);
}

TEST_F(StartupTest, AFullRunOnTheDefaultMachineAnnouncesItselfAndEndsWithTheSession)
{
    // The service must be listening before the run starts, because the requests checked at the end
    // are made during it.
    Simulators::DisplayService::GenericPipeService service;
    ASSERT_TRUE(service.Start());
    std::optional<QWORD> storedDuringRun;
    bool iconDuringRun = false;
    RECT rect{};
    // The window, its stored handle and its tray icon are gone once Run returns, so they are read
    // here, just before the loop, and compared afterwards.
    EXPECT_FALSE(Run({}, [&](HWND window) {
        ASSERT_TRUE(Platform::GetWindowRect(window, &rect));
        storedDuringRun = UserAppKey()->GetQword("HWND");
        for (const auto& icon : Platform::NotifyIcons()) {
            iconDuringRun = iconDuringRun || (icon.hwnd == window && icon.id == 128 && icon.callbackMessage == 3246);
        }
    }));
    service.Stop();

    // The hidden window covers the desktop's primary monitor.
    EXPECT_EQ(rect.right - rect.left, 1920);
    EXPECT_EQ(rect.bottom - rect.top, 1200);
    ASSERT_TRUE(storedDuringRun.has_value());
    EXPECT_NE(*storedDuringRun, 0u);
    EXPECT_TRUE(iconDuringRun);
    EXPECT_TRUE(Platform::NotifyIcons().empty());
    // The handle is set back to zero at the end, not left behind for a later start to find.
    EXPECT_EQ(UserAppKey()->GetQword("HWND"), 0u);
    EXPECT_EQ(UserAppKey()->GetDword("FirstRun"), 0u);
    EXPECT_EQ(Platform::ServiceControlLog("NKVLService"), (std::vector<DWORD>{150, 150}));
    const auto requests = service.Requests();
    // One request with state 1 comes first and one with state 0 last, so the run reports itself to
    // the service exactly once each way.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].code, 14u);
    EXPECT_EQ(requests[0].state, 1u);
    EXPECT_EQ(requests[1].state, 0u);
    EXPECT_EQ(Platform::Gdiplus::LiveStartupTokens(), 0u);
    EXPECT_EQ(Platform::ActiveWinEventHookCount(), 0u);
    EXPECT_EQ(GetProduct(), nullptr);
    EXPECT_FALSE(running_) << "a start that found no instance names none";
    const auto restart = Platform::CurrentRestartRegistration();
    ASSERT_TRUE(restart);
    EXPECT_EQ(restart->commandLine, "startup_folder");
    EXPECT_EQ(restart->flags, 10u);
}

// The default machine's display 0 is the calibrated laptop panel, not a product-id display.
TEST_F(StartupTest, OnlyTheFirstRunIsReportedToTheDisplayService)
{
    Simulators::DisplayService::GenericPipeService service;
    ASSERT_TRUE(service.Start());
    Simulators::DisplayService::SessionPipeService session;
    ASSERT_TRUE(session.Start());
    // Keeps only the records whose 32-bit value at offset 4 is 1007 and collects the value at
    // offset 12. It rereads the whole session each time, so results add up over runs.
    const auto reports = [&] {
        std::vector<std::uint32_t> values;
        for (const auto& record : session.Requests()) {
            if (GetU32(record, 4) == 1007) {
                values.push_back(GetU32(record, 12));
            }
        }
        return values;
    };
    EXPECT_FALSE(Run({}, [](HWND) {}));
    EXPECT_EQ(reports(), std::vector<std::uint32_t>{0});
    EXPECT_FALSE(Run({}, [](HWND) {}));
    // The list still covers the first run, so a single entry means that the second run added none.
    EXPECT_EQ(reports(), std::vector<std::uint32_t>{0}) << "a later start reports nothing";
    session.Stop();
    service.Stop();
}

TEST_F(StartupTest, AnUnsupportedComputerEndsAfterItsTraceWithoutAWindow)
{
    UseMachineWithSubsystem(0x11111E2B);
    // The level and the capture must be in place before the run, since the trace is written while
    // InitInstance decides to stop.
    SetDebugLogLevel(3);
    Platform::DebugCapture capture;
    EXPECT_FALSE(Run({}, MarkLoop()));
    EXPECT_FALSE(looped_);
    const auto lines = capture.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[Vistrel Service] Vistrel Service is not supported on this system."),
              lines.end());
    EXPECT_EQ(Platform::FindWindow(MainWindowClass, std::nullopt), nullptr);
    // Passes both when the application's key was never made and when it exists without a window
    // handle.
    EXPECT_FALSE(UserAppKey() && UserAppKey()->GetQword("HWND"));
}

} // namespace
} // namespace Lumira
