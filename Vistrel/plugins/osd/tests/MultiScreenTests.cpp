// The all-in-one multi-screen control on a machine of two displays: the
// product display A (0x10001) at (0, 0) to (1920, 1080), primary, and B
// (0x10002) at (1920, 0) to (4480, 1440); the display service's helpers are
// the simulated ones.
#include "Vistrel/plugins/osd/MultiScreen_NorvikAIO.h"

#include "Vistrel/core/events/SystemEventId.h"
#include "Vistrel/core/events/WinEventsHookArgs.h"
#include "Vistrel/core/features/IDisplayTopology.h"
#include "Vistrel/plugins/service/Zentu_ServicePlugin.h"
#include "Vistrel/plugins/testing/MachineDisplays.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"
#include "Vistrel/plugins/testing/TopologyMachines.h"

#include "Simulators/display_service/GenericPipeService.h"
#include "Simulators/display_service/ScalerPipeService.h"

#include "Platform/desktop/Menus.h"
#include "Platform/desktop/OperationLog.h"
#include "Platform/desktop/ProcessImages.h"
#include "Platform/desktop/ThreadIds.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/desktop/WindowMessages.h"
#include "Platform/desktop/WindowPosition.h"
#include "Platform/shm/MemoryProtection.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

namespace Lumira {
namespace {

using Simulators::DisplayService::GenericPipeService;
using Simulators::DisplayService::ScalerPipeService;

constexpr std::uint32_t A = 0x10001;
constexpr std::uint32_t B = 0x10002;

// The machine's displays with a topology that records which display was made primary.
class TopologyDisplays : public PlugInBase, public Testing::MachineDisplays, public IDisplayTopology {
public:
    explicit TopologyDisplays(IProduct* owner) : PlugInBase(owner, PluginIds::Displays) { SetCurrent(A); }
    std::vector<std::uint32_t> primaries;
    std::int32_t SetPrimaryDisplay(std::uint32_t display) override
    {
        // Every request is kept in order, so a test can tell a hand-over followed by its return
        // from a single switch.
        primaries.push_back(display);
        for (std::uint32_t id : {A, B}) {
            // Both records are rewritten, which leaves exactly one primary display for later
            // queries to see.
            Amend(id, [&](DisplayInfo& record) { record.primary = record.displayId == display; });
        }
        return 0;
    }
    // The remaining topology calls change no state and answer NothingDone; the tests here depend
    // on the primary switch alone.
    std::int32_t SetCloneTopology() override { return NothingDone; }
    std::int32_t SetExtendTopology() override { return NothingDone; }
    std::int32_t SetRotation(std::uint32_t, std::uint32_t) override { return NothingDone; }
    std::int32_t GetRotation(std::uint32_t, std::uint32_t&) override { return NothingDone; }
    std::int32_t SetPosition(std::uint32_t, std::int32_t, std::int32_t) override { return NothingDone; }
    std::int32_t RefreshTopology() override { return NothingDone; }
    std::int32_t GetPathInfo(std::uint32_t, DisplayPathRecord&) override { return NothingDone; }
    std::int32_t GetPathRecords(std::vector<DisplayPathRecord>&) override { return NothingDone; }
    std::int32_t ApplyPathRecords(const std::vector<DisplayPathRecord>&) override { return NothingDone; }
};

class MultiScreenTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override
    {
        Platform::InstallCrypt32Module();
        Platform::InstallPsapiModule();
        Testing::UseTopologyMachine();
        // The simulated services must be listening before the service plug-in registered below has
        // something to send to them.
        ASSERT_TRUE(generic_.Start());
        ASSERT_TRUE(scaler_.Start());
        product_.Register(PluginIds::Displays,
                          Testing::MakePluginFactory([this](IProduct* owner) { return displays_ = new TopologyDisplays(owner); }));
        product_.Register(PluginIds::DisplayService,
                          Testing::MakePluginFactory([](IProduct* owner) { return new Zentu_ServicePlugin(owner); }));
        // Requesting the plug-in runs its factory, which is what fills displays_. Without this
        // call a test that amends a display first would go through a null pointer.
        product_.GetPlugin(PluginIds::Displays);
        multi_.Init();
        WNDCLASSEX windowClass;
        windowClass.lpszClassName = "MultiScreenTestWindow";
        windowClass.lpfnWndProc = Platform::DefWindowProc;
        static_cast<void>(Platform::RegisterClassEx(windowClass));
        // Windows of this class can be created only once it is registered; the taskbar test needs
        // it.
        windowClass.lpszClassName = "Shell_TrayWnd";
        static_cast<void>(Platform::RegisterClassEx(windowClass));
    }
    void TearDown() override
    {
        for (HWND window : windows_) {
            Platform::DestroyWindow(window);
        }
        // The plug-ins go before the two services stop, so the service plug-in does not outlive
        // the pipes it talks to. displays_ must not be used after this.
        product_.DeletePlugins();
        scaler_.Stop();
        generic_.Stop();
    }

    // Takes corners, as RECT does, and turns them into the width and height that window creation
    // expects: {1800, 100, 2400, 500} is 600 by 400. The window is remembered so that TearDown
    // destroys it.
    HWND Window(RECT rect, DWORD style = WS_VISIBLE, std::string_view className = "MultiScreenTestWindow")
    {
        HWND window = Platform::CreateWindowEx(0, className, "", style, rect.left, rect.top, rect.right - rect.left,
                                               rect.bottom - rect.top, nullptr, nullptr, nullptr, nullptr);
        windows_.push_back(window);
        return window;
    }
    // Hands the control a foreground change directly, as the system's event hook would, so no real
    // activation is needed.
    void Activate(HWND window)
    {
        WinEventsHookArgs args;
        args.window = window;
        multi_.OnSystemEvent(SystemEventId::ForegroundChanged, &args);
    }
    static RECT Rect(HWND window)
    {
        RECT rect{};
        EXPECT_TRUE(Platform::GetWindowRect(window, &rect));
        return rect;
    }
    std::vector<std::string> Restarts()
    {
        std::vector<std::string> found;
        for (const auto& request : generic_.Requests()) {
            // Code 15 carries the restart orders; the generic service's other requests are left
            // out of the comparison.
            if (request.code == 15) {
                found.push_back(request.value);
            }
        }
        return found;
    }

    Testing::PluginTestProduct product_;
    TopologyDisplays* displays_ = nullptr;
    GenericPipeService generic_;
    ScalerPipeService scaler_;
    // Declared after product_, whose address it takes, so it is built later and destroyed earlier.
    MultiScreen_NorvikAIO multi_{&product_};
    std::vector<HWND> windows_;
};

TEST_F(MultiScreenTest, WithOneDisplayItStaysOffAndInputsDoNothing)
{
    // Taken out before Enable, because it is Enable that must find no second display and stay off.
    displays_->Amend(B, [](DisplayInfo& record) { record.active = false; });
    multi_.Enable(true);
    EXPECT_FALSE(multi_.IsEnabled());
    EXPECT_FALSE(multi_.HasSecondDisplay());
    multi_.ApplyInput(0, 17);
    EXPECT_TRUE(displays_->primaries.empty());
    EXPECT_TRUE(Restarts().empty());
    EXPECT_FALSE(multi_.PointerConfined());
}

TEST_F(MultiScreenTest, ThePrimaryProductDisplayOnHdmiHandsPrimaryToTheOtherAndBack)
{
    // The pointer starts at the centre of A, so any move to B would show in its position.
    ASSERT_TRUE(Platform::SetCursorPos(960, 540));
    multi_.Enable(true);
    ASSERT_TRUE(multi_.IsEnabled());
    multi_.ApplyInput(0, 17);
    EXPECT_EQ(displays_->primaries, std::vector<std::uint32_t>{B});
    EXPECT_TRUE(multi_.PrimarySwitched());
    EXPECT_EQ(Restarts(), std::vector<std::string>{"restart keyboard=0 mouse=2"});
    // The pointer is free: nothing was confined and it stays where it was.
    EXPECT_TRUE(scaler_.Requests().empty());
    POINT cursor{};
    ASSERT_TRUE(Platform::GetCursorPos(&cursor));
    EXPECT_EQ(cursor.x, 960);

    // Going back restores A as primary and also sends a request with no rectangle, which is the
    // release. It is sent even though nothing had been confined.
    multi_.ApplyInput(0, 3);
    EXPECT_EQ(displays_->primaries, (std::vector<std::uint32_t>{B, A}));
    EXPECT_FALSE(multi_.PrimarySwitched());
    ASSERT_EQ(scaler_.Requests().size(), 1u);
    EXPECT_TRUE(scaler_.Requests()[0].empty()) << "the pointer is released";
}

TEST_F(MultiScreenTest, ConfiningPutsThePointerAtTheOtherDisplaysCentre)
{
    // With A no longer primary there is nothing to hand over, so the same input confines the
    // pointer to B instead of switching displays.
    displays_->Amend(A, [](DisplayInfo& record) { record.primary = false; });
    ASSERT_TRUE(Platform::SetCursorPos(960, 540));
    multi_.Enable(true);
    multi_.ApplyInput(0, 17);
    EXPECT_TRUE(displays_->primaries.empty());
    EXPECT_TRUE(multi_.PointerConfined());
    ASSERT_EQ(scaler_.Requests().size(), 1u);
    ASSERT_EQ(scaler_.Requests()[0].size(), 1u);
    const RECT held = scaler_.Requests()[0][0];
    EXPECT_EQ((std::vector<LONG>{held.left, held.top, held.right, held.bottom}),
              (std::vector<LONG>{1920, 0, 4480, 1440}));
    POINT cursor{};
    ASSERT_TRUE(Platform::GetCursorPos(&cursor));
    // The middle of B: 1920 + 2560 / 2 = 3200 across and 1440 / 2 = 720 down.
    EXPECT_EQ(cursor.x, 3200);
    EXPECT_EQ(cursor.y, 720);
    // Disabling releases it.
    multi_.Enable(false);
    EXPECT_FALSE(multi_.PointerConfined());
    // The last request is looked at, since the confining one precedes it in the list.
    EXPECT_TRUE(scaler_.Requests().back().empty());
}

TEST_F(MultiScreenTest, AWindowWithACornerOnTheProductDisplayMovesAndOthersStay)
{
    multi_.Enable(true);
    // Its left edge at 1800 lies on A while its right edge at 2400 reaches into B. The next window
    // starts at 2000 and lies wholly on B, and the third lies on A but is minimised.
    HWND onProduct = Window({1800, 100, 2400, 500});
    HWND elsewhere = Window({2000, 100, 2600, 500});
    HWND minimised = Window({100, 100, 500, 400}, WS_VISIBLE | WS_MINIMIZE);
    Activate(onProduct);
    Activate(elsewhere);
    Activate(minimised);
    // It overlaps the other display's work area: placed at that area's origin.
    const RECT moved = Rect(onProduct);
    EXPECT_EQ(moved.left, 1920);
    EXPECT_EQ(moved.top, 0);
    // The move keeps the size: 2400 - 1800 = 600.
    EXPECT_EQ(moved.right - moved.left, 600);
    EXPECT_EQ(Rect(elsewhere).left, 2000);
    EXPECT_EQ(Rect(minimised).left, 100);
}

TEST_F(MultiScreenTest, AWindowFarFromTheOtherDisplayIsCentredInItsWorkArea)
{
    multi_.Enable(true);
    // It ends at 700, well short of B's left edge at 1920, so there is no overlap to place it by.
    // Centring gives 1920 + 980 = 2900 across and 520 down.
    HWND window = Window({100, 100, 700, 500});
    Activate(window);
    const RECT moved = Rect(window);
    EXPECT_EQ(moved.left, 1920 + (2560 - 600) / 2);
    EXPECT_EQ(moved.top, (1440 - 400) / 2);
}

TEST_F(MultiScreenTest, AMaximisedWindowIsRestoredMovedAndMaximisedAgain)
{
    multi_.Enable(true);
    HWND window = Window({0, 0, 1920, 1080}, WS_VISIBLE | WS_MAXIMIZE);
    // Creating the window is logged too; clearing here leaves only what the activation causes.
    Platform::ClearDesktopOperations();
    Activate(window);
    std::vector<std::pair<std::string, WPARAM>> calls;
    for (const auto& operation : Platform::DesktopOperations()) {
        if (operation.hwnd == window && (operation.operation == "PostMessage" || operation.operation == "SetWindowPos")) {
            // A posted message is told apart by its wParam, while the log keeps the flags of a
            // SetWindowPos in the message field.
            calls.emplace_back(operation.operation, operation.operation == "PostMessage" ? operation.wParam : operation.message);
        }
    }
    // The order matters: restore with 0xF120, move without resizing, maximise with 0xF030, then
    // show without moving or resizing. Moving before the restore would act on the maximised
    // window.
    const std::vector<std::pair<std::string, WPARAM>> expected{
        {"PostMessage", 0xF120},
        {"SetWindowPos", SWP_NOZORDER | SWP_NOSIZE | SWP_SHOWWINDOW},
        {"PostMessage", 0xF030},
        {"SetWindowPos", SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW}};
    EXPECT_EQ(calls, expected);
}

TEST_F(MultiScreenTest, TheTaskbarOfExplorerStaysAndOneOfAnotherProgramMoves)
{
    multi_.Enable(true);
    HWND tray = Window({0, 1040, 1920, 1080}, WS_VISIBLE, "Shell_TrayWnd");
    Activate(tray);
    EXPECT_EQ(Rect(tray).left, 1920 + (2560 - 1920) / 2) << "not explorer.exe: an ordinary window, centred";
    // A fresh window is needed because the first one has already been moved to B.
    HWND explorerTray = Window({0, 1040, 1920, 1080}, WS_VISIBLE, "Shell_TrayWnd");
    // The windows belong to the test's own process, so its image name decides. The mixed case
    // shows that the name is compared without regard to case.
    Platform::SetProcessImageForTest(Platform::GetCurrentProcessId(), "C:\\Windows\\Explorer.EXE");
    Activate(explorerTray);
    EXPECT_EQ(Rect(explorerTray).left, 0);
    // Child windows move only for the two classes that stand for whole frames.
    HWND child = Platform::CreateWindowEx(0, "MultiScreenTestWindow", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, tray,
                                          nullptr, nullptr, nullptr);
    const RECT before = Rect(child);
    Activate(child);
    EXPECT_EQ(Rect(child).left, before.left);
}

TEST_F(MultiScreenTest, WhileDisabledNoWindowMoves)
{
    // The same rectangle is centred on B in the test with the control enabled, so staying at 100
    // is due to the missing Enable alone.
    HWND window = Window({100, 100, 700, 500});
    Activate(window);
    EXPECT_EQ(Rect(window).left, 100);
}

} // namespace
} // namespace Lumira
