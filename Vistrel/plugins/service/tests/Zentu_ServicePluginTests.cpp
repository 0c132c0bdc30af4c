/*
 * Checks the service plug-in by calling it and then looking at what reached the simulated pipes,
 * registry and desktop. Requests take one of two roads: text, registry, brightness and wide-gamut
 * calls go to the generic pipe, while window and session calls go as 512-byte records to the
 * session pipe. Window operations fork once more, because they run in this process unless the
 * display service's helper window is found. A test therefore sets up the pipes, the helper window
 * and the service registration it needs before its first call, and compares recorded codes, fields
 * and local effects afterwards.
 */
#include "Vistrel/plugins/service/Zentu_ServicePlugin.h"

#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/plugins/service/PipeMessage.h"
#include "Vistrel/plugins/service/ServiceClient.h"
#include "Vistrel/plugins/brightness/WmiBrightnessPlugin.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"

#include "Simulators/display_service/GenericPipeService.h"
#include "Simulators/display_service/SessionPipeService.h"

#include "Platform/com/ComRuntime.h"
#include "Platform/core/DebugOutput.h"
#include "Platform/desktop/KeyState.h"
#include "Platform/desktop/CurrentDesktop.h"
#include "Platform/desktop/Menus.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/OperationLog.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/desktop/WindowMessages.h"
#include "Platform/desktop/WindowPosition.h"
#include "Platform/devices/ServiceControlManager.h"
#include "Platform/registry/RegistryKey.h"
#include "Platform/shm/MemoryProtection.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/wmi/WmiFaults.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <thread>

namespace Lumira {
namespace {

using Simulators::DisplayService::GenericPipeService;
using Simulators::DisplayService::SessionPipeService;

// The registry path under which the machine writes in these tests are accepted. The checks open
// the same path without its "HKLM\" start, since the root is passed separately as
// HKEY_LOCAL_MACHINE.
constexpr std::string_view OwnMachineKey = "HKLM\\Software\\Lumira\\Norvik Vistrel";

// Shared setup for the tests: a product, a plug-in owned by it and at most one tracked window. A
// test that destroys the window itself must set window_ back to null, or the destructor would
// destroy the same handle a second time.
class ServicePluginTest : public Platform::Testing::PlatformTest {
protected:
    // The members are built before this body runs, so plugin_ already exists when the module is
    // installed.
    ServicePluginTest() { Platform::InstallCrypt32Module(); }
    ~ServicePluginTest() override
    {
        if (window_ != nullptr) {
            Platform::DestroyWindow(window_);
        }
    }

    // A top-most window of this thread at (0, 0) to (100, 50).
    HWND Window()
    {
        WNDCLASSEX windowClass;
        windowClass.lpszClassName = "ServicePluginTestWindow";
        windowClass.lpfnWndProc = Platform::DefWindowProc;
        // A failed registration is reported but does not stop the helper, so creation is still
        // tried and callers that depend on the window should check it for null.
        EXPECT_TRUE(Platform::RegisterClassEx(windowClass));
        // The window starts top-most so that a test can see the state being cleared. Its size of
        // 100 by 50 decides which points the hit tests count as inside.
        window_ = Platform::CreateWindowEx(WS_EX_TOPMOST, "ServicePluginTestWindow", "", 0, 0, 0, 100, 50, nullptr,
                                           nullptr, nullptr, nullptr);
        // Call this once per test: a second call would overwrite window_, and the destructor would
        // then destroy only the later window.
        return window_;
    }

    // Reads the extended style from the window itself, so the answer shows what really happened to
    // it and not what the plug-in reported.
    static bool IsTopMost(HWND window) { return (Platform::GetWindowLongPtr(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

    // Picks the logged desktop operations with exactly this name, in logged order. The log keeps
    // growing, so tests that count entries call ClearDesktopOperations just before the step they
    // measure.
    static std::vector<Platform::DesktopOperation> Operations(std::string_view name)
    {
        std::vector<Platform::DesktopOperation> found;
        for (const auto& operation : Platform::DesktopOperations()) {
            if (operation.operation == name) {
                found.push_back(operation);
            }
        }
        return found;
    }

    // Must stay above plugin_: members are built in declaration order and destroyed in reverse, so
    // the product outlives the plug-in that holds its address.
    Testing::PluginTestProduct product_;
    Zentu_ServicePlugin plugin_{&product_};
    // Null means there is nothing for the destructor to destroy.
    HWND window_ = nullptr;
};

// Joins two 32-bit words into one 64-bit field, the low word at offset and the high word at offset
// + 4, so eight bytes must be present from offset. A field of 300 | (2 << 16) reads 0x0002012C
// from the first word and 0 from the second.
std::uint64_t U64(std::span<const std::uint8_t> record, std::size_t offset)
{
    // The high word is widened before the shift, because shifting a 32-bit value by 32 places is
    // undefined.
    return GetU32(record, offset) | (static_cast<std::uint64_t>(GetU32(record, offset + 4)) << 32);
}

// Generic requests: each operation's code and the fields the service reads.
TEST_F(ServicePluginTest, GenericRequestsCarryTheirFields)
{
    GenericPipeService service;
    ASSERT_TRUE(service.Start());
    // One row per call, with the request it must produce. The cut rows pin the limits: a key of
    // 400 characters arrives as 299 and a name of 150 as 99, one below the lengths of 300 and 100
    // that the machine registry writes refuse.
    const struct {
        const char* name;
        std::function<bool(Zentu_ServicePlugin&)> call;
        std::uint32_t code;
        std::uint32_t state;
        std::string key, valueName, value;
    } cases[] = {
        {"texts", [](auto& p) { return p.SendTexts3("a", "b", "c"); }, 3, 0, "a", "b", "c"},
        {"texts cut to their fields",
         [](auto& p) { return p.SendTexts3(std::string(400, 'k'), std::string(150, 'n'), "v"); }, 3, 0,
         std::string(299, 'k'), std::string(99, 'n'), "v"},
        {"command text", [](auto& p) { return p.SendCommandText("mode game"); }, 15, 0, "", "", "mode game"},
        {"command text cut to 199", [](auto& p) { return p.SendCommandText(std::string(250, 'x')); }, 15, 0, "", "",
         std::string(199, 'x')},
        {"restart input devices", [](auto& p) { return p.RestartInputDevices(1, 0); }, 15, 0, "", "",
         "restart keyboard=1 mouse=0"},
        {"set brightness", [](auto& p) { return p.SetBrightness(70); }, 9, 70, "", "", ""},
        {"wide gamut on", [](auto& p) { return p.Enable(); }, 16, 1, "", "", ""},
        {"wide gamut off", [](auto& p) { return p.Disable(); }, 16, 0, "", "", ""},
    };
    for (const auto& c : cases) {
        // The service records requests across all rows, so each row is judged by growth: exactly
        // one more than before.
        const std::size_t before = service.Requests().size();
        EXPECT_TRUE(c.call(plugin_)) << c.name;
        const auto requests = service.Requests();
        // Stops the test on a mismatch, since back() on an empty list would be undefined.
        ASSERT_EQ(requests.size(), before + 1) << c.name;
        const auto& request = requests.back();
        EXPECT_EQ(request.code, c.code) << c.name;
        EXPECT_EQ(request.state, c.state) << c.name;
        // Requests with code 15 carry just a value here; their key and name are left unchecked,
        // and the empty strings in those rows are placeholders.
        if (c.code != 15) {
            EXPECT_EQ(request.key, c.key) << c.name;
            EXPECT_EQ(request.name, c.valueName) << c.name;
        }
        EXPECT_EQ(request.value, c.value) << c.name;
    }
    // Each request woke the service first.
    EXPECT_EQ(Platform::ServiceControlLog("NKVLService"), std::vector<DWORD>(std::size(cases), 150));
}

// Two calls carry similar texts under different codes. Code 3 delivers them without touching the
// registry, and code 12 is the one that stores the value.
TEST_F(ServicePluginTest, TextsAreNotMachineRegistryWrites)
{
    GenericPipeService service;
    ASSERT_TRUE(service.Start());
    EXPECT_TRUE(plugin_.SendTexts3(OwnMachineKey, "Internal_UID", "x"));
    // Has to come before the next write: creating the Display key below this one makes this one
    // exist too.
    EXPECT_FALSE(Platform::RegistryKey::Open(HKEY_LOCAL_MACHINE, "Software\\Lumira\\Norvik Vistrel"));
    EXPECT_TRUE(plugin_.WriteMachineRegistryString(std::string(OwnMachineKey) + "\\Display", "Internal_UID", "NVK4E21"));
    auto key = Platform::RegistryKey::Open(HKEY_LOCAL_MACHINE, "Software\\Lumira\\Norvik Vistrel\\Display");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->GetString("Internal_UID"), "NVK4E21");
    service.Stop();
    const auto requests = service.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // The list keeps the order of the calls, so index 0 is the plain texts and index 1 the
    // registry write.
    EXPECT_EQ(requests[0].code, 3u);
    EXPECT_EQ(requests[1].code, 12u);
}

// Follows binary data through request 13 into the registry and reads it back from there.
TEST_F(ServicePluginTest, MachineDataLandsUnderTheApplicationsKey)
{
    GenericPipeService service;
    ASSERT_TRUE(service.Start());
    // The zero in the middle is deliberate: data handled as text would end there and lose the 3.
    const std::vector<std::uint8_t> data = {1, 2, 0, 3};
    EXPECT_TRUE(plugin_.Write(OwnMachineKey, "Panel", data));
    auto key = Platform::RegistryKey::Open(HKEY_LOCAL_MACHINE, "Software\\Lumira\\Norvik Vistrel");
    ASSERT_TRUE(key);
    const auto stored = key->GetBinary("Panel");
    ASSERT_TRUE(stored);
    // The stored value may be longer than what was sent, so just the first four bytes are
    // compared. This check also keeps std::equal from reading past the end of a shorter value.
    ASSERT_GE(stored->size(), data.size());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), stored->begin()));
    service.Stop();
    EXPECT_EQ(service.Requests().size(), 1u);
    EXPECT_EQ(service.Requests()[0].code, 13u);
}

// What does not fit, or names a key outside the application's own, is never
// sent: a cut or empty field would name another key.
TEST_F(ServicePluginTest, MachineWritesThatDoNotFitAreRefused)
{
    GenericPipeService service;
    ASSERT_TRUE(service.Start());
    // Long enough to be cut to exactly 300 bytes: the own key has 35, the backslash 1 and the tail
    // 300, together 336. The first 300 still start with the application's own key, so length alone
    // is the reason for the refusal.
    const std::string longKey = std::string(OwnMachineKey) + "\\" + std::string(300, 'k');
    // Small enough that the rows using it are refused for their key or name and not for their
    // data.
    const std::vector<std::uint8_t> small(4, 7);
    const std::vector<std::uint8_t> large(101, 7);
    const struct {
        const char* name;
        std::function<bool(Zentu_ServicePlugin&)> call;
    } cases[] = {
        {"text: key of 300 bytes", [&](auto& p) { return p.WriteMachineRegistryString(longKey.substr(0, 300), "n", "v"); }},
        {"text: name of 100 bytes", [&](auto& p) { return p.WriteMachineRegistryString(OwnMachineKey, std::string(100, 'n'), "v"); }},
        {"text: value of 100 bytes", [&](auto& p) { return p.WriteMachineRegistryString(OwnMachineKey, "n", std::string(100, 'v')); }},
        {"text: another key", [&](auto& p) { return p.WriteMachineRegistryString("HKLM\\Software\\Run", "n", "v"); }},
        {"text: a key climbing out", [&](auto& p) { return p.WriteMachineRegistryString(std::string(OwnMachineKey) + "\\..\\..\\Run", "n", "v"); }},
        {"data: key of 300 bytes", [&](auto& p) { return p.Write(longKey.substr(0, 300), "n", small); }},
        {"data: name of 100 bytes", [&](auto& p) { return p.Write(OwnMachineKey, std::string(100, 'n'), small); }},
        {"data: 101 bytes", [&](auto& p) { return p.Write(OwnMachineKey, "n", large); }},
        {"data: another key", [&](auto& p) { return p.Write("HKLM\\System\\CurrentControlSet", "n", small); }},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.call(plugin_)) << c.name;
    }
    service.Stop();
    EXPECT_TRUE(service.Requests().empty());
    // The control log is empty as well, so the refusal comes before the service is even woken.
    EXPECT_TRUE(Platform::ServiceControlLog("NKVLService").empty());
}

// Values set in the simulated service come back through the plug-in's output parameters. Each
// output starts with something other than the expected answer, so a call that returned true
// without writing would be noticed.
TEST_F(ServicePluginTest, BrightnessAndWideGamutAreReadFromTheAnswers)
{
    GenericPipeService service;
    Simulators::DisplayService::WmiBrightness wmi;
    // Chosen off the list of levels, so the reading has to be the brightness itself and not the
    // nearest level.
    wmi.brightness = 40;
    wmi.levels = {0, 25, 50, 75, 100};
    service.SetWmiBrightness(wmi);
    ASSERT_TRUE(service.Start());
    bool supported = false;
    EXPECT_TRUE(plugin_.IsSupported(supported));
    EXPECT_TRUE(supported);
    std::int32_t brightness = -1;
    EXPECT_TRUE(plugin_.GetBrightness(brightness));
    EXPECT_EQ(brightness, 40);
    // Starts with two stale entries to show that the answer replaces the contents instead of being
    // appended.
    std::vector<std::int32_t> levels = {9, 9};
    EXPECT_TRUE(plugin_.GetLevels(levels));
    EXPECT_EQ(levels, (std::vector<std::int32_t>{0, 25, 50, 75, 100}));
    // Read before and after each switch, because the state lives in the service: on and off must
    // both be visible in a later answer.
    EXPECT_FALSE(plugin_.IsEnabled());
    EXPECT_TRUE(plugin_.Enable());
    EXPECT_TRUE(plugin_.IsEnabled());
    EXPECT_TRUE(plugin_.Disable());
    EXPECT_FALSE(plugin_.IsEnabled());
}

// No pipe is started here, so the queries fail. Callers may rely on a failed query leaving their
// variables alone, which lets them preset a fallback value.
TEST_F(ServicePluginTest, WithoutTheServiceOutputsKeepTheirValues)
{
    // Preset to true, because a failed call that wrote false would otherwise go unnoticed.
    bool supported = true;
    std::int32_t brightness = 33;
    std::vector<std::int32_t> levels = {5};
    std::uint32_t first = 7, second = 8, value = 9;
    EXPECT_FALSE(plugin_.IsSupported(supported));
    EXPECT_FALSE(plugin_.GetBrightness(brightness));
    EXPECT_FALSE(plugin_.GetLevels(levels));
    // With no output parameter to keep, IsEnabled reports a missing service with the same false it
    // gives when wide gamut is off.
    EXPECT_FALSE(plugin_.IsEnabled());
    EXPECT_FALSE(plugin_.QueryPair25(first, second));
    EXPECT_FALSE(plugin_.Query40(value));
    EXPECT_TRUE(supported);
    EXPECT_EQ(brightness, 33);
    EXPECT_EQ(levels, std::vector<std::int32_t>{5});
    EXPECT_EQ(std::tie(first, second, value), std::make_tuple(7u, 8u, 9u));
}

// The second session pipe has no name in this product.
TEST_F(ServicePluginTest, SecondSessionRequestsFailAfterThreeTriesEach)
{
    GenericPipeService service;
    ASSERT_TRUE(service.Start());
    SessionPipeService session;
    ASSERT_TRUE(session.Start());
    std::uint32_t first = 7, second = 8, value = 9;
    EXPECT_FALSE(plugin_.SendValues15(1, 2));
    // The sleeps add up over the whole test, three for each failing request: 3, then 6, then 9.
    EXPECT_EQ(TestClock().Sleeps().size(), 3u);
    EXPECT_FALSE(plugin_.QueryPair25(first, second));
    EXPECT_EQ(TestClock().Sleeps().size(), 6u);
    EXPECT_FALSE(plugin_.Query40(value));
    EXPECT_EQ(TestClock().Sleeps().size(), 9u);
    EXPECT_EQ(std::tie(first, second, value), std::make_tuple(7u, 8u, 9u));
    // A usable name would contain the pipe prefix. Its absence is what makes the three requests
    // fail although both simulated services are running.
    EXPECT_EQ(plugin_.GetSecondSessionPipeName().find("\\\\.\\pipe\\"), std::string::npos);
    session.Stop();
    // The failed requests must not fall back to the first session pipe, which was open the whole
    // time.
    EXPECT_TRUE(session.Requests().empty());
}

// Pins the exact text and order of the debug lines. The whole list is compared, so one extra line,
// for instance one per retry, would fail the test.
TEST_F(ServicePluginTest, FailuresLeaveTheirTraces)
{
    // The level is set before the first failing call, so that the lines at this level can reach
    // the capture.
    SetDebugLogLevel(DebugLogLevel);
    Platform::DebugCapture capture;
    EXPECT_FALSE(plugin_.SendCommandText("x")); // no service to open
    std::uint32_t value = 0;
    EXPECT_FALSE(plugin_.Query40(value));
    EXPECT_FALSE(plugin_.genCertificate("x"));
    const auto lines = capture.Lines();
    // One line per failing call, in call order. The leading space in the last one belongs to the
    // text.
    const std::vector<std::string> expected = {
        "Failed to open services",
        "[ServicePlugin::SendSecondSessionRequest] request 40 failed: the second session pipe has no name.",
        " ServicePlugin::genCertificate failed",
    };
    EXPECT_EQ(lines, expected);
}

// Asks for the session pipe's name from eight threads at once and expects the complete, identical
// name in each of them.
TEST_F(ServicePluginTest, ThePipeNamesAreWorkedOutOnceForEveryThread)
{
    // Sized before the threads start and not resized later, so each thread can write its own
    // element without a lock.
    std::vector<std::string> names(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The index is captured by value because the loop goes on changing it; the names are
        // captured by reference so that the results come back.
        threads.emplace_back([&, i] { names[i] = plugin_.GetSessionPipeName(); });
    }
    for (auto& thread : threads) {
        // Joining comes before the comparison, so the writes are finished when the names are read.
        // Destroying a thread that is still joinable would end the process.
        thread.join();
    }
    // ServiceClient builds the reference value from the base name, so the test does not depend on
    // its exact form.
    const std::string expected = ServiceClient::SessionPipeName(ServiceClient::SessionPipeBaseName);
    for (const auto& name : names) {
        EXPECT_EQ(name, expected);
    }
}

// The first question is put before the service is registered, and that "no" is kept. Installing
// the service later in the same process does not change the answer.
TEST_F(ServicePluginTest, WhetherTheServiceIsInstalledIsAskedOncePerProcess)
{
    EXPECT_FALSE(plugin_.IsServiceInstalled());
    auto registration = Platform::ServiceRegistration::Register("NKVLService", {150});
    // A second plug-in object shows that the kept answer is shared between instances and is not a
    // member of one of them.
    Zentu_ServicePlugin another(&product_);
    EXPECT_FALSE(another.IsServiceInstalled()); // the first answer holds
}

// Run after the one above, it shows the fixture gives each test a fresh answer.
TEST_F(ServicePluginTest, AnInstalledServiceIsSeenByANewProcess)
{
    // Registered before the first question, because an answer given earlier would be kept.
    auto registration = Platform::ServiceRegistration::Register("NKVLService", {150});
    EXPECT_TRUE(plugin_.IsServiceInstalled());
    // Asking whether the service is installed must not send it a control code.
    EXPECT_TRUE(Platform::ServiceControlLog("NKVLService").empty());
}

// Without the helper window every window operation runs on this desktop.
TEST_F(ServicePluginTest, WithoutTheHelperTopMostIsClearedHere)
{
    HWND window = Window();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(plugin_.IsHelperWindowPresent());
    // Drops whatever creating the window logged, so that the count of one below belongs to
    // SetTopMost.
    Platform::ClearDesktopOperations();
    EXPECT_TRUE(plugin_.SetTopMost(window, false));
    EXPECT_FALSE(IsTopMost(window));
    const auto moves = Operations("SetWindowPos");
    ASSERT_EQ(moves.size(), 1u);
    // For this operation the log keeps the insert-after handle in wParam and the flags in message.
    EXPECT_EQ(moves[0].wParam, reinterpret_cast<WPARAM>(HWND_NOTOPMOST));
    EXPECT_EQ(moves[0].message, 0x43u);
    EXPECT_TRUE(plugin_.SetTopMost(window, true));
    EXPECT_TRUE(IsTopMost(window));
    Platform::DestroyWindow(window);
    // The test has destroyed the window, so the destructor must not. The local copy still holds
    // the old handle for the next check.
    window_ = nullptr;
    Platform::ClearDesktopOperations();
    EXPECT_FALSE(plugin_.SetTopMost(window, true));
    // A dead handle is turned down before SetWindowPos is called, not by a failure of that call.
    EXPECT_TRUE(Operations("SetWindowPos").empty());
}

// Covers the two questions answered locally. The return value says whether the question could be
// answered; the answer itself is in the output parameter.
TEST_F(ServicePluginTest, WithoutTheHelperKeysAndHitTestsAreAnsweredHere)
{
    HWND window = Window();
    // Both the highest and the lowest bit are set, so losing either one would show. As a signed
    // 16-bit number 0x8001 is -32767, which is why the expected value needs the same cast: the
    // plain literal is 32769.
    Platform::SetAsyncKeyStateForTest(0x10, static_cast<SHORT>(0x8001));
    std::int16_t state = 0;
    EXPECT_TRUE(plugin_.GetAsyncKeyState(0x10, state));
    EXPECT_EQ(state, static_cast<std::int16_t>(0x8001));
    // This key was not set, so the call must overwrite the previous state with 0 and still
    // succeed.
    EXPECT_TRUE(plugin_.GetAsyncKeyState(0x11, state));
    EXPECT_EQ(state, 0);

    // A start value that differs from both expected results.
    std::uint32_t hit = 99;
    // The window covers 0 to 100 across and 0 to 50 down, so (20, 10) is inside and (200, 10) is
    // past its right edge. Missing the window is still a successful call.
    EXPECT_TRUE(plugin_.HitTestPoint(window, 20, 10, hit));
    EXPECT_EQ(hit, static_cast<std::uint32_t>(HTCLIENT));
    EXPECT_TRUE(plugin_.HitTestPoint(window, 200, 10, hit));
    EXPECT_EQ(hit, static_cast<std::uint32_t>(HTNOWHERE));
    // With the cursor, the lower edge is tested: y = 40 is above the bottom at 50 and y = 60 is
    // below it.
    ASSERT_TRUE(Platform::SetCursorPos(50, 40));
    EXPECT_TRUE(plugin_.HitTestCursor(window, hit));
    EXPECT_EQ(hit, static_cast<std::uint32_t>(HTCLIENT));
    ASSERT_TRUE(Platform::SetCursorPos(50, 60));
    EXPECT_TRUE(plugin_.HitTestCursor(window, hit));
    EXPECT_EQ(hit, static_cast<std::uint32_t>(HTNOWHERE));
}

// One window passes through the remaining local operations in turn, so each step starts from the
// state the one before left behind.
TEST_F(ServicePluginTest, WithoutTheHelperWindowsAreMovedShownAndRestoredHere)
{
    HWND window = Window();
    // The window belongs to this thread, so the posted message can be taken straight from its own
    // queue. The negative lParam shows that the sign survives.
    EXPECT_TRUE(plugin_.PostWindowMessage(window, WM_USER + 5, 7, -3));
    MSG message;
    ASSERT_TRUE(Platform::PeekMessage(&message, window, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_USER + 5);
    EXPECT_EQ(message.wParam, 7u);
    EXPECT_EQ(message.lParam, -3);

    EXPECT_TRUE(plugin_.SetWindowPos(window, nullptr, 10, 20, 30, 40, SWP_NOZORDER));
    RECT rect;
    ASSERT_TRUE(Platform::GetWindowRect(window, &rect));
    // The call takes a width and height but the rectangle holds edges: 10 + 30 = 40 on the right
    // and 20 + 40 = 60 at the bottom.
    EXPECT_EQ(rect, (RECT{10, 20, 40, 60}));

    WINDOWPLACEMENT placement;
    // Minimised on purpose: the placement has to apply both the normal rectangle and the show
    // state, and RestoreWindow below needs a minimised window to open.
    placement.showCmd = SW_SHOWMINIMIZED;
    placement.rcNormalPosition = RECT{5, 6, 105, 56};
    EXPECT_TRUE(plugin_.SetWindowPlacement(window, placement));
    ASSERT_TRUE(Platform::GetWindowRect(window, &rect));
    EXPECT_EQ(rect, placement.rcNormalPosition);
    EXPECT_TRUE(Platform::IsIconic(window));

    // The earlier move also logged a SetWindowPos, which would spoil the count below.
    Platform::ClearDesktopOperations();
    EXPECT_TRUE(plugin_.RestoreWindow(window)); // minimised: opened
    EXPECT_FALSE(Platform::IsIconic(window));
    EXPECT_EQ(Operations("OpenIcon").size(), 1u);
    EXPECT_TRUE(plugin_.RestoreWindow(window)); // not minimised: brought up in place
    const auto moves = Operations("SetWindowPos");
    ASSERT_EQ(moves.size(), 1u);
    // The window comes forward without changing size or place.
    EXPECT_EQ(moves[0].message, SWP_NOSIZE | SWP_NOMOVE);

    // Success, not the window's earlier visibility.
    Platform::ShowWindow(window, SW_HIDE);
    EXPECT_TRUE(plugin_.ShowWindow(window, SW_HIDE));
    EXPECT_TRUE(plugin_.ShowWindow(window, SW_SHOW));
    EXPECT_TRUE(Platform::IsWindowVisible(window));
    Platform::DestroyWindow(window);
    window_ = nullptr;
    // For a destroyed window the answer turns false, so success here does depend on the window
    // existing.
    EXPECT_FALSE(plugin_.ShowWindow(window, SW_SHOW));
    EXPECT_FALSE(plugin_.SetWindowPos(window, nullptr, 0, 0, 0, 0, 0));
}

// With the display service's helper window the session helper does the
// work, and each request carries its fields.
TEST_F(ServicePluginTest, WithTheHelperWindowOperationsGoToTheSessionHelper)
{
    GenericPipeService service;
    ASSERT_TRUE(service.Start());
    SessionPipeService session;
    ASSERT_TRUE(session.Start());
    session.SetHelperWindow(true);
    // Stops the test at once if the helper is not seen, because the operations below would then
    // run locally and send nothing.
    ASSERT_TRUE(plugin_.IsHelperWindowPresent());
    HWND window = Window();
    const std::uint64_t handle = reinterpret_cast<std::uintptr_t>(window);
    // The window operations act on other applications' windows only.
    Platform::VirtualDesktop desktop;
    // This reference points into the desktop's list and would dangle if another window were added.
    // The handle is copied out below for use in the table.
    auto& editor = desktop.windows.emplace_back();
    editor.handle = desktop.NextHandle();
    editor.className = "Notepad";
    editor.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    editor.rect = RECT{100, 100, 900, 700};
    const std::uint64_t otherHandle = editor.handle;
    HWND other = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(otherHandle));
    ASSERT_TRUE(Platform::SetCurrentDesktop(desktop));
    using Fields = std::vector<std::pair<std::size_t, std::uint64_t>>;
    // The fields hold different numbers, two of them negative, so a swapped offset or a lost sign
    // shows up as a wrong value.
    WINDOWPLACEMENT placement;
    placement.flags = 2;
    placement.showCmd = SW_SHOWMAXIMIZED;
    placement.ptMinPosition = POINT{-1, -2};
    placement.ptMaxPosition = POINT{3, 4};
    placement.rcNormalPosition = RECT{5, 6, 7, 8};
    std::int16_t key = 0;
    std::uint32_t hit = 0;
    // Each row names a call, its code and the record fields as pairs of byte offset and value.
    // Negative numbers appear as their bit patterns: -5 in 32 bits is 0xFFFFFFFB, and key -1 is
    // widened with its sign to 64 bits. A point is packed with y in the upper half, so (300, 2)
    // becomes 2 * 65536 + 300 = 131372. Fields need not follow argument order: "values 30" with 1,
    // 2, 3, 4 puts 3 and 4 at 28 and 32, and 1 and 2 at 36 and 40.
    const struct {
        const char* name;
        std::function<bool()> call;
        std::uint32_t code;
        Fields u64s;
        Fields u32s;
    } cases[] = {
        {"set window pos", [&] { return plugin_.SetWindowPos(other, HWND_TOPMOST, -5, 6, 70, 80, SWP_NOACTIVATE); }, 1,
         {{12, otherHandle}, {20, 0xFFFFFFFFFFFFFFFFull}},
         {{28, 0xFFFFFFFBu}, {32, 6}, {36, 70}, {40, 80}, {44, SWP_NOACTIVATE}}},
        {"set window placement", [&] { return plugin_.SetWindowPlacement(other, placement); }, 2, {{12, otherHandle}},
         {{20, 2}, {24, SW_SHOWMAXIMIZED}, {28, 0xFFFFFFFFu}, {32, 0xFFFFFFFEu}, {36, 3}, {40, 4}, {44, 5}, {48, 6},
          {52, 7}, {56, 8}}},
        {"restore", [&] { return plugin_.RestoreWindow(other); }, 3, {{12, otherHandle}}, {}},
        {"post", [&] { return plugin_.PostWindowMessage(other, 0x9001, 4, -1); }, 4,
         {{12, otherHandle}, {24, 4}, {32, 0xFFFFFFFFFFFFFFFFull}}, {{20, 0x9001}}},
        {"hit test point", [&] { return plugin_.HitTestPoint(window, 300, 2, hit); }, 7,
         {{12, handle}, {24, 0}, {32, (2u << 16) | 300u}}, {{20, 0}}},
        {"key state", [&] { return plugin_.GetAsyncKeyState(-1, key); }, 8, {{12, 0xFFFFFFFFFFFFFFFFull}}, {}},
        {"top-most off", [&] { return plugin_.SetTopMost(window, false); }, 9, {{12, handle}, {24, 0}}, {}},
        {"top-most on", [&] { return plugin_.SetTopMost(window, true); }, 9, {{12, handle}, {24, 1}}, {}},
        {"hit test cursor", [&] { return plugin_.HitTestCursor(window, hit); }, 10, {{12, handle}, {24, 0}, {32, 0}},
         {{20, 0}}},
        {"show", [&] { return plugin_.ShowWindow(window, SW_HIDE); }, 11, {{12, handle}, {24, 0}}, {}},
        {"flag 13", [&] { return plugin_.SendFlag13(true); }, 13, {}, {{12, 1}}},
        {"flag 14", [&] { return plugin_.SendFlag14(false); }, 14, {}, {{12, 0}}},
        {"value 16, negative", [&] { return plugin_.SendValue16(-2); }, 16, {}, {{12, 0xFFFFFFFEu}}},
        {"value 17", [&] { return plugin_.SendValue17(0x12345678); }, 17, {}, {{12, 0x12345678}}},
        {"request 18", [&] { return plugin_.SendRequest18(); }, 18, {}, {{12, 0}}},
        {"values 19", [&] { return plugin_.SendValues19(1, 2, 3); }, 19, {}, {{12, 1}, {16, 2}, {20, 3}}},
        {"flag 20", [&] { return plugin_.SendFlag20(true); }, 20, {}, {{12, 1}}},
        {"flag 21", [&] { return plugin_.SendFlag21(true); }, 21, {}, {{12, 1}}},
        {"flag 22", [&] { return plugin_.SendFlag22(true); }, 22, {}, {{12, 1}}},
        {"flag 23", [&] { return plugin_.SendFlag23(true); }, 23, {}, {{12, 1}}},
        {"flag 24", [&] { return plugin_.SendFlag24(true); }, 24, {}, {{12, 1}}},
        {"rect 26", [&] { return plugin_.SendRect26(9, RECT{1, 2, 3, 4}); }, 26, {},
         {{12, 9}, {16, 0}, {28, 1}, {32, 2}, {36, 3}, {40, 4}}},
        {"rect 27", [&] { return plugin_.SendRect27(RECT{-1, 2, 3, 4}); }, 27, {},
         {{12, 0}, {28, 0xFFFFFFFFu}, {32, 2}, {36, 3}, {40, 4}}},
        {"values 28", [&] { return plugin_.SendValues28(1, 2, 3, 4, 5); }, 28, {},
         {{12, 1}, {28, 2}, {32, 3}, {36, 4}, {40, 5}}},
        {"values 29", [&] { return plugin_.SendValues29(1, 2); }, 29, {}, {{12, 0}, {28, 1}, {32, 2}}},
        {"values 30", [&] { return plugin_.SendValues30(1, 2, 3, 4); }, 30, {}, {{28, 3}, {32, 4}, {36, 1}, {40, 2}}},
        {"flag 31", [&] { return plugin_.SendFlag31(true); }, 31, {}, {{12, 0}, {28, 1}}},
    };
    for (const auto& c : cases) {
        const std::size_t before = session.Requests().size();
        EXPECT_TRUE(c.call()) << c.name;
        const auto requests = session.Requests();
        // One record per call, and a stop on failure, so that back() below is valid.
        ASSERT_EQ(requests.size(), before + 1) << c.name;
        const auto& record = requests.back();
        // Common start of the records: total size at 0, request code at 4 and a zero word at 8.
        // The request's own fields follow from 12.
        EXPECT_EQ(GetU32(record, 0), 512u) << c.name;
        EXPECT_EQ(GetU32(record, 4), c.code) << c.name;
        EXPECT_EQ(GetU32(record, 8), 0u) << c.name;
        for (const auto& [offset, value] : c.u64s) {
            EXPECT_EQ(U64(record, offset), value) << c.name << " +" << offset;
        }
        for (const auto& [offset, value] : c.u32s) {
            EXPECT_EQ(GetU32(record, offset), value) << c.name << " +" << offset;
        }
    }
    // The answers' status words are the key state and hit-test result.
    EXPECT_EQ(key, 1);
    EXPECT_EQ(hit, 1u);
    // Nothing was done here: the window keeps its top-most state and visibility.
    EXPECT_TRUE(IsTopMost(window));
    session.Stop();
    session.SetHelperWindow(false);
}

// Finding a helper window is not enough: it must belong to the service's process. Otherwise the
// plug-in works locally, as if there were no helper.
TEST_F(ServicePluginTest, AHelperWindowOfAnotherProcessIsNotTheServices)
{
    GenericPipeService service;
    ASSERT_TRUE(service.Start());
    SessionPipeService session;
    ASSERT_TRUE(session.Start());
    session.SetHelperWindow(true);
    // Everything else is set up as for a helper that is accepted, so this setting alone turns the
    // answer to false.
    Platform::SetServiceKnobForTest("NKVLService", Platform::ServiceKnob::OtherProcess);
    HWND window = Window();
    EXPECT_FALSE(plugin_.IsHelperWindowPresent());
    EXPECT_TRUE(plugin_.SetTopMost(window, false));
    EXPECT_FALSE(IsTopMost(window));
    session.Stop();
    session.SetHelperWindow(false);
    EXPECT_TRUE(session.Requests().empty());
}

// The display service runs in a process of its own, as on a real machine.
TEST_F(ServicePluginTest, TheServicesHelperWindowIsFoundFromAnotherProcess)
{
    // The body runs in the child process. Its two objects are static because they must outlive the
    // function, which returns as soon as the setup is done.
    Platform::Testing::HeldChild displayService([] {
        static auto registration = Platform::ServiceRegistration::Register("NKVLService", {150});
        static SessionPipeService session;
        if (!registration || !session.Start()) {
            // A non-zero result reaches the parent through Ready, so a failed setup ends the test
            // there and not in a confusing later check.
            return 1;
        }
        session.SetHelperWindow(true);
        return 0;
    });
    ASSERT_EQ(displayService.Ready(), 0);
    HWND window = Window();
    EXPECT_TRUE(plugin_.IsHelperWindowPresent());
    EXPECT_TRUE(plugin_.SetTopMost(window, false));
    // The call succeeded, yet the window is unchanged: the plug-in handed the request over and did
    // not also act itself.
    EXPECT_TRUE(IsTopMost(window)); // the helper's business
    displayService.Finish();
    // The same plug-in object now gives the opposite answer, so the helper's presence is looked up
    // anew and not remembered, unlike whether the service is installed.
    EXPECT_FALSE(plugin_.IsHelperWindowPresent());
    EXPECT_TRUE(plugin_.SetTopMost(window, false));
    EXPECT_FALSE(IsTopMost(window));
}

// Uses the session pipe without setting a helper window, so certificates do not depend on one. The
// text is read back as UTF-8 from its wide form.
TEST_F(ServicePluginTest, CertificatesTravelAsWideTextCutTo199)
{
    GenericPipeService service;
    ASSERT_TRUE(service.Start());
    SessionPipeService session;
    ASSERT_TRUE(session.Start());
    // The last letter takes two bytes in UTF-8, so a conversion byte by byte would not come back
    // as the same text.
    EXPECT_TRUE(plugin_.genCertificate("Zertifikat \xC3\xBC"));
    EXPECT_TRUE(plugin_.genCertificate(std::string(250, 'c')));
    session.Stop();
    const auto requests = session.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(GetU32(requests[0], 4), 12u);
    // The field starts at 12 and has 400 bytes, room for 200 two-byte characters. A text of 250
    // arrives as 199, which leaves one for the terminator.
    EXPECT_EQ(GetWideText(requests[0], 12, 400), "Zertifikat \xC3\xBC");
    EXPECT_EQ(GetWideText(requests[1], 12, 400), std::string(199, 'c'));
    EXPECT_FALSE(plugin_.genCertificate("x")); // the helper is gone
}

// The size word at the start of a record must match the record, or the plug-in refuses it.
TEST_F(ServicePluginTest, ASessionRecordOfAnotherSizeIsNotSent)
{
    GenericPipeService service;
    ASSERT_TRUE(service.Start());
    SessionPipeService session;
    ASSERT_TRUE(session.Start());
    std::array<std::uint8_t, 512> record{};
    // Claims 520 bytes in a record of 512. The code below is one that is sent successfully
    // elsewhere, so the size is the sole reason for the refusal.
    PutU32(record, 0, 520);
    PutU32(record, 4, 18);
    EXPECT_FALSE(plugin_.SendSessionRequest(record));
    // No sleep means no retries: the record is turned down at once instead of being treated like a
    // pipe that is not ready.
    EXPECT_TRUE(TestClock().Sleeps().empty());
    session.Stop();
    EXPECT_TRUE(session.Requests().empty());
}

// A process that cannot reach WMI has the display service read and set the
// panel's brightness.
TEST_F(ServicePluginTest, WithoutWmiTheBrightnessPlugInAsksTheDisplayService)
{
    // Paired with CoUninitialize at the end, which must run after the brightness plug-in has been
    // destroyed.
    ASSERT_TRUE(SUCCEEDED(Platform::CoInitializeEx(COINIT_APARTMENTTHREADED)));
    // Set before the brightness plug-in is created, so its connection to this namespace fails from
    // the start.
    Platform::SetWmiFaultForTest(Platform::WmiFault::Connect, "root\\WMI");
    GenericPipeService service;
    ASSERT_TRUE(service.Start());
    // Makes the service plug-in available from the product under its Id, so the brightness plug-in
    // can be given one to ask.
    product_.Register(Zentu_ServicePlugin::Id, Testing::MakePluginFactory([](IProduct* owner) -> IPlugin* {
                          return new Zentu_ServicePlugin(owner);
                      }));
    {
        // The inner block ends this object's life while the service is still running and COM is
        // still initialised.
        WmiBrightnessPlugin brightness(&product_);
        brightness.WaitForWatch();
        // Not connected, yet supported: the answers that follow come by way of the service.
        EXPECT_FALSE(brightness.IsConnected());
        EXPECT_TRUE(brightness.IsSupported());
        EXPECT_EQ(brightness.GetBrightness(), 50);
        std::vector<std::int32_t> levels;
        EXPECT_EQ(brightness.GetLevels(levels), 1);
        EXPECT_EQ(levels.size(), 11u);
        EXPECT_EQ(brightness.ApplyBrightness(80), 1);
        // Reading the value back shows that the change reached the service and was not just
        // accepted.
        EXPECT_EQ(brightness.GetBrightness(), 80);
    }
    service.Stop();
    // A set, because how often a request is repeated does not matter here, just which codes were
    // used. Code 9 is the one that sets the brightness.
    std::set<std::uint32_t> codes;
    for (const auto& request : service.Requests()) {
        codes.insert(request.code);
    }
    EXPECT_EQ(codes, (std::set<std::uint32_t>{6, 7, 8, 9}));
    Platform::CoUninitialize();
}

} // namespace
} // namespace Lumira
