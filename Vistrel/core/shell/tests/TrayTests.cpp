/*
 * Exercises the tray icon's menu, the main window's commands and the balloons end to end, against
 * a simulated machine and a simulated desktop. A test first describes the machine and the user's
 * registry values, then calls Start, which builds the App, its window and its tray icon; after
 * that it sends window messages and reads back what the desktop recorded: the last menu, the
 * balloons, the posted messages. The machine and the settings come before Start because the
 * product takes them up while it starts. Plug-ins may start on workers of their own, so tests that
 * depend on one wait for it before they look. Later fixtures build on the first one, adding a
 * panel that speaks DDC/CI, parameterised machines, and products whose on-screen-display plug-in
 * is replaced or left out.
 */
#include "Vistrel/core/features/IAppSync.h"
#include "Vistrel/core/features/IDdc.h"
#include "Vistrel/core/features/VcpCodes.h"
#include "Vistrel/core/product/App.h"
#include "Vistrel/core/shell/MainWndProc.h"
#include "Vistrel/core/shell/Product.h"
#include "Vistrel/core/shell/TrayMenu.h"
#include "Vistrel/core/shell/tests/ShellFixture.h"
#include "Vistrel/core/system/TaskTray.h"
#include "Vistrel/core/events/EventListener.h"
#include "Vistrel/core/events/IDataEvent.h"
#include "Vistrel/core/features/IDesktopPartition.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/partition/windows/DPMainWindow.h"
#include "Vistrel/partition/windows/DPMenu.h"

#include "Platform/desktop/MessageQueue.h"

#include "Simulators/machine/RegistrySeeds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Lumira {
namespace {

// Owns a running App with its main window and tray icon. Nothing is started by the constructor: a
// test calls Start itself, once the machine is set.
class TrayTest : public Testing::ShellTest {
protected:
    // The product class is a parameter so that a test can run the same start-up with a product
    // that swaps or drops plug-ins; plain `Start()` uses the real one.
    template <class ProductClass = Product>
    void Start()
    {
        // The App gets a factory rather than a finished product, because a product needs the App
        // it belongs to as its owner.
        app_ = std::make_unique<App>([](App& a) { return std::make_unique<ProductClass>(&a); });
        // Done before the window exists, so that no message reaches MainWndProc before it has been
        // given its App.
        SetMainWindowApp(app_.get());
        WNDCLASSEX windowClass;
        windowClass.lpfnWndProc = &MainWndProc;
        windowClass.lpszClassName = std::string(MainWindowClass);
        ASSERT_TRUE(Platform::RegisterClassEx(windowClass));
        window_ = Platform::CreateWindowEx(0, MainWindowClass, MainWindowTitle, WS_POPUP, 0, 0, 0, 0, nullptr,
                                           nullptr, nullptr, nullptr);
        // The App learns its window before Init, so plug-ins that start during Init can already
        // find it. The icon is added and handed to the task tray last; the balloons are shown on
        // that entry.
        app_->SetMainWindow(window_);
        app_->Init();
        AddTrayIcon(window_);
        app_->GetTaskTray().SetEntry(window_, TaskTray::TrayIconId);
    }

    // This body, and then the release of `app_`, run before ShellTest's destructor, which resets
    // the platform tables. The App must be gone by then, since its plug-ins still use those
    // tables.
    ~TrayTest() override
    {
        // `app_` is null when a test ended before Start. Otherwise the App exits while its window
        // still exists, the window procedure is then detached from it, and the window goes last.
        if (app_) {
            app_->Exit();
            SetMainWindowApp(nullptr);
            Platform::DestroyWindow(window_);
        }
        DestroyTrayMenu();
    }

    // Turns a menu level into strings that can be compared in one go, with "-" for a separator
    // whatever its text. Submenus are not descended into; pass `subItems` to see them.
    static std::vector<std::string> Texts(const std::vector<Platform::MenuItem>& items)
    {
        std::vector<std::string> texts;
        for (const auto& item : items) {
            texts.push_back((item.flags & MF_SEPARATOR) ? "-" : item.text);
        }
        return texts;
    }

    // Sent, not posted: the window procedure has shown the menu and taken any scripted choice by
    // the time this returns, so LastShownMenu can be read at once. The command that a choice leads
    // to is still in the queue.
    void RightClick() { Platform::SendMessage(window_, TaskTray::TrayCallbackMessage, 128, 0x0204); }

    // Null until Start; the destructor uses this to tell whether there is anything to shut down.
    std::unique_ptr<App> app_;
    HWND window_ = nullptr;
};

// The whole top level is compared, so an additional entry or a changed order fails as well.
TEST_F(TrayTest, OtherComputersWithoutThePanelOfferInputAdvancedAboutExit)
{
    UseMachineWithSubsystem(0x11111E2B);
    Start();
    RightClick();
    EXPECT_EQ(Texts(Platform::LastShownMenu()),
              (std::vector<std::string>{"Switch to HDMI Input", "-", "Advanced", "-", "About", "Exit"}));
}

// Checks both ends of the menu and leaves the middle open: the partition section comes first,
// About and Exit stay last.
TEST_F(TrayTest, TheProductsAdapterPutsThePartitionSectionFirst)
{
    UseMachineWithSubsystem(0x26011E2B);
    Start();
    // The partition window has to exist before the menu is opened, otherwise a missing section
    // could not be told from a plug-in that did not start.
    ASSERT_NE(DPMainWindow::Get(), nullptr) << "the partition plug-in made its window";
    RightClick();
    const auto menu = Platform::LastShownMenu();
    // Guards the iterator arithmetic below, which takes three items from the front and two from
    // the back.
    ASSERT_GE(menu.size(), 3u);
    // Partitioning starts off on a fresh machine.
    EXPECT_EQ(Texts(std::vector<Platform::MenuItem>(menu.begin(), menu.begin() + 3)),
              (std::vector<std::string>{"Find Windows", "Enable Screen Layouts", "-"}));
    EXPECT_EQ(menu[1].id, DPMenu::EnableCommand);
    EXPECT_EQ(Texts({menu.end() - 2, menu.end()}), (std::vector<std::string>{"About", "Exit"}));
}

// Raised by the partition plug-in on its window thread.
class OnOffRecorder : public IDataEvent {
public:
    // Runs on the partition's window thread while the test thread waits, hence the lock. Other
    // events and null arguments are ignored; a matching one is counted and wakes the waiter.
    void OnDataEvent(std::uint32_t, const DataEventArgs* args) override
    {
        std::lock_guard lock(mutex_);
        if (args != nullptr && args->name == "dp_on_off") {
            ++switched_;
            changed_.notify_all();
        }
    }
    // The predicate looks at the count, so a switch that happened before the call is noticed too
    // and returns at once. Gives false after ten seconds of real time without one.
    bool WaitForSwitch()
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return switched_ > 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int switched_ = 0;
};

// Follows a choice all the way: the menu posts a command to the main window, dispatching it there
// passes it on to the partition window, and that one raises the event on its own thread.
TEST_F(TrayTest, AChosenPartitionCommandReachesThePartitionWindowThroughTheMainWindow)
{
    UseMachineWithSubsystem(0x26011E2B);
    Start();
    OnOffRecorder recorder;
    EventListener listener;
    // Listening starts before the menu opens, so the event cannot be raised unheard.
    listener.ListenTyped(app_->GetProduct(), PluginIds::Partition, static_cast<IDataEvent*>(&recorder));
    // The choice must be scripted before the click, because the menu is shown and answered inside
    // RightClick.
    Platform::ScriptMenuChoice(static_cast<UINT>(DPMenu::EnableCommand));
    RightClick();
    MSG message;
    // Takes messages of the main window only. Without this loop the chosen command would stay in
    // the queue and the partition would not be switched.
    while (Platform::PeekMessage(&message, window_, 0, 0, PM_REMOVE)) {
        Platform::DispatchMessage(&message);
    }
    // The switch happens on another thread, so the plug-in's state is read only after the event
    // has been seen.
    ASSERT_TRUE(recorder.WaitForSwitch());
    auto* partition = PluginAs<IDesktopPartition>(app_->GetProduct(), PluginIds::Partition);
    ASSERT_NE(partition, nullptr);
    EXPECT_TRUE(partition->IsEnabled());
    // The recorder is a local and dies before the fixture shuts the App down, so it is detached
    // while the plug-in still runs.
    listener.UnlistenAll();
}

// The counterpart of the partition test above: the same start with another subsystem, where no
// top-level entry may carry the section's first text.
TEST_F(TrayTest, OtherAdaptersHaveNoPartitionSection)
{
    UseMachineWithSubsystem(0x11111E2B);
    Start();
    RightClick();
    for (const auto& item : Platform::LastShownMenu()) {
        EXPECT_NE(item.text, "Find Windows");
    }
}

// With the value set, the display-mode entry and its separator are both gone; without it the same
// machine shows four items, as the next test checks.
TEST_F(TrayTest, WithTheHdrSwitchThePlatformMenuIsAboutAndExit)
{
    // Written before Start, so the value is in place whichever moment the product reads it.
    SetUserDword("DisableCurrrentColorSpaceByHDR", 1);
    Start();
    RightClick();
    EXPECT_EQ(Texts(Platform::LastShownMenu()), (std::vector<std::string>{"About", "Exit"}));
}

// Runs on the fixture's default machine, so no machine is set here. The first entry is the checked
// one on a fresh start.
TEST_F(TrayTest, ThePlatformMenuOffersTheDisplayModes)
{
    Start();
    RightClick();
    const auto menu = Platform::LastShownMenu();
    ASSERT_EQ(Texts(menu), (std::vector<std::string>{"Display Mode", "-", "About", "Exit"}));
    // The default panel is a supported platform's (type 7): the colour-space modes.
    EXPECT_EQ(Texts(menu[0].subItems),
              (std::vector<std::string>{"Default", "Web (sRGB)", "Printing and Imaging (Adobe RGB)",
                                        "Photos and Videos (DCI-P3)", "Native"}));
    EXPECT_TRUE(menu[0].subItems[0].flags & MF_CHECKED);
}

// Opens the menu twice around one change, which shows that the graying is worked out at each
// opening and not once at start.
TEST_F(TrayTest, TheDisplayModesAreGrayedWhileThePresetsAreOn)
{
    Start();
    IPlugin* presets = GetProduct() != nullptr ? GetProduct()->GetPlugin(PluginIds::AppSync) : nullptr;
    ASSERT_NE(presets, nullptr);
    // Its start on its own worker reads the stored switch: wait for it, so it cannot undo the change below.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Bounded by real time, since the plug-in starts on a real thread; the state is asserted
    // afterwards so that a timeout fails here and not in the menu checks.
    while (presets->GetState() != IPlugin::Ready && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::yield();
    }
    ASSERT_EQ(presets->GetState(), IPlugin::Ready);
    RightClick();
    auto menu = Platform::LastShownMenu();
    ASSERT_EQ(Texts(menu).front(), "Display Mode");
    EXPECT_FALSE(menu[0].flags & MF_GRAYED);

    ASSERT_TRUE(dynamic_cast<IAppSync*>(presets)->SetEnabled(true));
    RightClick();
    menu = Platform::LastShownMenu();
    ASSERT_EQ(Texts(menu).front(), "Display Mode");
    EXPECT_TRUE(menu[0].flags & MF_GRAYED);
}

// Two ways into the command queue: the scripted menu choice gives 3247, the left click gives 3251,
// and they must arrive in the order they were caused.
TEST_F(TrayTest, AChosenItemArrivesAsItsCommandAndALeftClickShows)
{
    Start();
    Platform::ScriptMenuChoice(3247u);
    RightClick();
    Platform::SendMessage(window_, TaskTray::TrayCallbackMessage, 128, 0x0201);
    MSG message;
    std::vector<WPARAM> commands;
    bool quit = false;
    // The null window takes in every message of this thread, the quit message included.
    // Dispatching matters: it is the handling of 3247 that asks for the quit.
    while (Platform::PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_COMMAND) {
            commands.push_back(message.wParam);
        }
        quit = quit || message.message == WM_QUIT;
        Platform::DispatchMessage(&message);
    }
    EXPECT_EQ(commands, (std::vector<WPARAM>{3247, 3251}));
    // The quit may have been taken by the loop or may still be waiting, so either counts.
    EXPECT_TRUE(Platform::PeekMessage(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) || quit);
}

// Times the balloons on the test clock. Three of 2000 ms each start at 0, 2000 and 4000 after
// `start`, and the queue is done at 6000. Anything else that sleeps on the same clock would shift
// these numbers, hence the waits before `start` is taken.
TEST_F(TrayTest, BalloonsShowOneAfterAnotherOnTheMainWindowsIcon)
{
    Start();
    // The DDC plug-in's first enumeration sleeps on the same test clock: it ends before the balloons are timed.
    if (auto* ddc = dynamic_cast<IDdc*>(app_->GetProduct()->FindPlugin(PluginIds::Ddc))) {
        IDdc::Token enumerated;
        static_cast<void>(ddc->Enumerate(&enumerated, 0)); // the token tells whether there is a job to wait for
        if (enumerated) {
            enumerated->Wait(-1);
        }
    }
    WaitForColourEnumeration(app_->GetProduct());
    const std::uint64_t start = TestClock().TickCount64();
    for (const char* title : {"a", "b", "c"}) {
        app_->ShowBalloon(title, "text", 2000);
    }
    // ShowBalloon only queues. Stopping the thread is what makes the list of balloons and the
    // clock final before they are checked.
    app_->GetTaskTray().StopThread(); // runs what is queued, then ends
    const auto balloons = Platform::Balloons();
    ASSERT_EQ(balloons.size(), 3u);
    for (std::size_t i = 0; i < balloons.size(); ++i) {
        EXPECT_EQ(balloons[i].hwnd, window_);
        EXPECT_EQ(balloons[i].id, 128u);
        EXPECT_EQ(balloons[i].tick - start, 2000u * i);
    }
    EXPECT_EQ(TestClock().TickCount64() - start, 6000u);
}

// The setting is changed after Start and still takes effect, so it is looked up when a notice is
// due. Without a stored value notices are shown, as the first command proves.
TEST_F(TrayTest, TheBrightnessNoticeIsSilentWhileMessagingIsOff)
{
    Start();
    Platform::SendMessage(window_, WM_COMMAND, 1040, 0);
    ASSERT_EQ(Platform::Balloons().size(), 1u);
    EXPECT_EQ(Platform::Balloons()[0].text, "Brightness cannot be adjusted when HDR is ON.");
    EXPECT_EQ(Platform::Balloons()[0].title, "Norvik Vistrel");
    SetUserDword("Messaging", 0);
    Platform::SendMessage(window_, WM_COMMAND, 1045, 0);
    // Still the one from the first command: the second added nothing.
    EXPECT_EQ(Platform::Balloons().size(), 1u);
}

// Sends several commands in a row and then inspects the queue once, so each must leave exactly its
// own trace: 3265 posts 3266, and 3248 opens one page through the shell.
TEST_F(TrayTest, WindowCommandsAndMessages)
{
    Start();
    EXPECT_EQ(Platform::SendMessage(window_, WM_QUERYENDSESSION, 0, 0), 1);
    Platform::SendMessage(window_, WM_COMMAND, 3265, 0);
    // The high word of wParam carries a notification code. With 1 there the value is 3247 + 65536
    // = 68783, so a handler that looked at the low word alone would quit.
    Platform::SendMessage(window_, WM_COMMAND, MAKEWPARAM(3247, 1), 0); // not a command: no quit
    Platform::SendMessage(window_, WM_COMMAND, 3248, 0);
    MSG message;
    ASSERT_TRUE(Platform::PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_COMMAND);
    EXPECT_EQ(message.wParam, 3266u);
    // An empty queue here shows that neither the notification nor 3248 posted anything, and that
    // no quit is pending before the session ends.
    EXPECT_FALSE(Platform::PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
    ASSERT_EQ(Platform::ShellExecutions().size(), 1u);
    EXPECT_TRUE(Platform::ShellExecutions()[0].file.starts_with("https://support."));
    Platform::SendMessage(window_, WM_ENDSESSION, 0, 0);
    ASSERT_TRUE(Platform::PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_QUIT);
}

} // namespace
} // namespace Lumira

#include "Vistrel/core/system/RegisteredWindowMessages.h"

namespace Lumira {
namespace {

// Three stimuli, one posted command: the hot key leads to 3251, while the two input switches post
// none.
TEST_F(TrayTest, TheHotKeyMessageAlwaysShowsAndInputSwitchingIsQuietOnThePlatforms)
{
    Start();
    Platform::SendMessage(window_, RegisteredWindowMessages::Get().hotkey, 0, 0);
    Platform::SendMessage(window_, WM_COMMAND, 3261, 0);
    Platform::SendMessage(window_, WM_COMMAND, 3262, 0);
    MSG message;
    std::vector<WPARAM> commands;
    // Messages are taken but not dispatched, so the list holds just what the three sends posted
    // and not what handling 3251 might add.
    while (Platform::PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_COMMAND) {
            commands.push_back(message.wParam);
        }
    }
    EXPECT_EQ(commands, std::vector<WPARAM>{3251});
}

} // namespace
} // namespace Lumira

namespace Lumira {
namespace {

// The same entry appears at the top level and inside the submenu, and both must carry command
// 1028, so that either one does the same thing.
TEST_F(TrayTest, OnOtherComputersTheAllInOnePanelBringsLowBlueLightTwice)
{
    Platform::SimulatedMachine machine;
    auto& adapter = Simulators::AddAdapter(machine, Simulators::MakeAdapter("gpu", "Graphics", 0x8086, 0x9A49, 0x11111E2B));
    auto panel = Simulators::MakeMonitor("panel", "NVK", 0x4E21, "Panel");
    // The displays plug-in names a monitor by its EDID, read from the registry.
    panel.model = "All-in-One";
    // The EDID bytes are derived from the monitor's fields, so they are rebuilt after the model
    // changes and before the panel is copied into the output.
    Platform::RebuildEdid(panel);
    adapter.outputs.push_back(Simulators::MakeOutput(1, RECT{0, 0, 1920, 1080}, panel));
    ASSERT_TRUE(Platform::SetCurrentMachine(machine));
    // Seeded from the finished machine, because the monitor's name is read from the registry and
    // not from the simulated adapter.
    ASSERT_TRUE(Simulators::SeedMachineRegistry(machine));
    Start();
    RightClick();
    const auto menu = Platform::LastShownMenu();
    ASSERT_EQ(Texts(menu), (std::vector<std::string>{"Switch to HDMI Input", "-", "Advanced", "-", "Low Blue Light",
                                                    "Display Mode", "-", "About", "Exit"}));
    EXPECT_EQ(menu[4].id, 1028u);
    EXPECT_EQ(Texts(menu[5].subItems), (std::vector<std::string>{"Standard", "Reading", "Low Blue Light", "Night"}));
    EXPECT_EQ(menu[5].subItems[2].id, 1028u);
}

} // namespace
} // namespace Lumira

#include "Vistrel/core/features/IOsd.h"
#include "Vistrel/core/plugins/PlugInBase.h"
#include "Vistrel/core/plugins/PluginBuilder.h"
#include "Vistrel/plugins/testing/DdcWorkerGate.h"

#include "Platform/machine/MachineDdc.h"
#include "Platform/vendor/igcl/IgclLibrary.h"

#include <atomic>

namespace Lumira {
namespace {

// A panel named all-in-one on other computers that speaks DDC/CI with
// display modes and shows `mode`; `ddcModel` is its capabilities' model, and
// `backlight` adds the backlight code the Tazmir panels list.
// `modes` are the display-mode values its capabilities list.
void UseAllInOneDdcMachine(std::uint32_t subSys, std::uint16_t mode, const std::string& ddcModel = "All-in-One",
                           bool backlight = false, const std::string& modes = "00 03 05 06 07 08 09 0F")
{
    // Built in dependency order: model, then EDID, then DDC, then the output that copies the
    // panel, then the registry. The EDID always says "All-in-One", while `ddcModel` goes into the
    // capabilities alone, so a test can make the two names differ.
    Platform::SimulatedMachine machine;
    auto& adapter = Simulators::AddAdapter(machine, Simulators::MakeAdapter("gpu", "Graphics", 0x8086, 0x9A49, subSys));
    auto panel = Simulators::MakeMonitor("panel", "NVK", 0x4E21, "Panel");
    panel.model = "All-in-One";
    Platform::RebuildEdid(panel);
    panel.ddc = Platform::MakeSpeakingDdc(ddcModel);
    // The capability string is what the DDC plug-in learns the panel from. With the defaults its
    // code list ends in `DC(00 03 05 06 07 08 09 0F) DF)`; with `backlight` it ends in `DF E5)`.
    panel.ddc.capabilities = "(prot(monitor)type(lcd)model(" + ddcModel +
                             ")cmds(01 02 03 0C E3 F3)vcp(02 04 10 12 16 18 1A 60(01 03 11) C8 C9 "
                             "DC(" + modes + ") DF" +
                             (backlight ? std::string(" E5") : std::string()) + ")mccs_ver(2.1))";
    // Gives the display-mode control its current value. The capabilities say which modes exist;
    // this says which one is showing, and so which entry can be checked.
    panel.ddc.controls.push_back({0xDC, 0, 0xFF, mode});
    adapter.outputs.push_back(Simulators::MakeOutput(1, RECT{0, 0, 1920, 1080}, panel));
    adapter.outputs.back().primary = true;
    ASSERT_TRUE(Platform::SetCurrentMachine(machine));
    ASSERT_TRUE(Simulators::SeedMachineRegistry(machine));
}

// Adds what tests of a DDC/CI panel share: a start that ends with the panel's values known, and a
// way to read the check marks.
class DdcTrayTest : public TrayTest {
protected:
    // Starts and waits for a whole enumeration, so the panel's codes are cached.
    IDdc& StartEnumerated()
    {
        Start();
        auto* ddc = dynamic_cast<IDdc*>(app_->GetProduct()->GetPlugin(PluginIds::Ddc));
        EXPECT_NE(ddc, nullptr);
        IDdc::Token enumerated;
        // The enumeration runs as a job on the worker; an empty token means there is nothing to
        // wait for. Waiting makes the later menu depend on cached values and not on timing.
        static_cast<void>(ddc->Enumerate(&enumerated, 0)); // the token tells whether there is a job to wait for
        if (enumerated) {
            enumerated->Wait(-1);
        }
        // The plug-in belongs to the product, so the reference is good only as long as the App
        // runs.
        return *ddc;
    }

    // Asks the running product, so it needs Start, and in practice a finished enumeration, before
    // it.
    std::uint32_t ProductDisplay() const
    {
        return TestSystemInfo::GetProductDisplayIndex(DisplayProbe::FromProduct(app_->GetProduct()));
    }

    // Collects the command ids of the ticked items of one level, in menu order. An empty result
    // means nothing is ticked.
    static std::vector<UINT> Checked(const std::vector<Platform::MenuItem>& items)
    {
        std::vector<UINT> ids;
        for (const auto& item : items) {
            if (item.flags & MF_CHECKED) {
                ids.push_back(item.id);
            }
        }
        return ids;
    }
};

// The panel shows mode 7 and the user picks 8 while the worker is held, so the write cannot have
// reached the panel. The menu must still open, and must tick 1030 for mode 8; a menu that read the
// monitor would block.
TEST_F(DdcTrayTest, TheMenuOpensAtOnceWithTheCachedModeWhileAModeWriteWaitsOnTheDdcWorker)
{
    UseAllInOneDdcMachine(0x11111E2B, 7);
    IDdc& ddc = StartEnumerated();
    // Looked up before the worker is held, so that only the write and the menu are measured.
    const std::uint32_t panel = ProductDisplay();
    const bool opened = Testing::ReturnsWhileDdcWorkerHeld(ddc, [&] {
        // The user's choice: queued behind the held worker, cached at once.
        EXPECT_TRUE(ddc.SetVCP(panel, VcpCode::DisplayMode, 8));
        RightClick();
    });
    EXPECT_TRUE(opened) << "the menu waited on the DDC worker";
    const auto menu = Platform::LastShownMenu();
    ASSERT_EQ(Texts(menu), (std::vector<std::string>{"Switch to HDMI Input", "-", "Advanced", "-", "Low Blue Light",
                                                    "Display Mode", "-", "About", "Exit"}));
    // The top-level Low Blue Light entry must not be ticked: the cached mode is 8, no longer the 7
    // the panel started with.
    EXPECT_EQ(Checked(menu), std::vector<UINT>{});
    EXPECT_EQ(Checked(menu[5].subItems), std::vector<UINT>{1030}); // "Reading", mode 8
}

// The fuller mode list of the maker's own systems: type 8, Tessup, and a
// Tazmir platform whose panel is the Marlo monitor. A panel that takes
// display mode 10 offers Technicolor in place of Standard.
struct ModeListCase {
    const char* name;
    std::uint32_t subSys;
    const char* ddcModel;
    // Puts E5 into the panel's capability list.
    bool backlight;
    // The expected outcome, not an input: eight entries when true, four when false.
    bool fullList;
    // Both input and expectation: it adds 0A to the listed modes, makes 10 the current mode and
    // changes the expected first entry. Cases that leave it out get false.
    bool takesModeTen = false;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of its raw bytes.
void PrintTo(const ModeListCase& c, std::ostream* os) { *os << c.name; }

class ModeListTest : public DdcTrayTest, public ::testing::WithParamInterface<ModeListCase> {};

// Every case has the same nine top-level items, so the submenu is at index 5 throughout; what
// varies is the submenu's content, its first command and its check mark.
TEST_P(ModeListTest, TheMakersOwnSystemsOfferTheFullModeListWithBrivo)
{
    const ModeListCase& c = GetParam();
    // The panel shows mode 6, or Technicolor's 10 when it takes it.
    UseAllInOneDdcMachine(c.subSys, c.takesModeTen ? 10 : 6, c.ddcModel, c.backlight,
                          c.takesModeTen ? "00 03 05 06 07 08 09 0A 0F" : "00 03 05 06 07 08 09 0F");
    StartEnumerated();
    RightClick();
    const auto menu = Platform::LastShownMenu();
    ASSERT_EQ(menu.size(), 9u);
    ASSERT_EQ(menu[5].text, "Display Mode");
    const auto& items = menu[5].subItems;
    ASSERT_FALSE(items.empty());
    const std::string first = c.takesModeTen ? "Technicolor" : "Standard";
    // Technicolor takes Standard's place, so the first command changes from 1033 to 1025 while the
    // number of entries stays the same.
    EXPECT_EQ(items[0].id, c.takesModeTen ? 1025u : 1033u);
    // Starts empty and stays so for the short list without mode 10: the panel then shows mode 6,
    // which none of the four entries stands for. In the full list mode 6 ticks 1044; mode 10 ticks
    // 1025 in either list.
    std::vector<UINT> checked;
    if (c.takesModeTen) {
        checked = {1025};
    } else if (c.fullList) {
        checked = {1044};
    }
    if (c.fullList) {
        EXPECT_EQ(Texts(items), (std::vector<std::string>{first, "Vivid", "Movie", "Gaming", "Reading",
                                                         "Low Blue Light", "Night", "Norvik Brivo+"}));
    } else {
        EXPECT_EQ(Texts(items), (std::vector<std::string>{first, "Reading", "Low Blue Light", "Night"}));
    }
    EXPECT_EQ(Checked(items), checked);
}

// The cases come in contrasting sets. Subsystem 0x27506F1D gets the full list with the "Marlo"
// panel and the short one with another, and that panel on 0x11111E2B gets the short one, so
// neither condition is enough alone. The names become part of the test names, so they must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Systems, ModeListTest,
    ::testing::Values(ModeListCase{"TypeEight", 0x27001E2B, "All-in-One", false, true},
                      ModeListCase{"Tessup", 0x27101E2B, "All-in-One", false, true},
                      ModeListCase{"TazmirWithMarloPanel", 0x27506F1D, "Marlo", true, true},
                      ModeListCase{"TazmirWithAnotherPanel", 0x27506F1D, "All-in-One", true, false},
                      ModeListCase{"MarloPanelElsewhere", 0x11111E2B, "Marlo", true, false},
                      ModeListCase{"TypeEightTakingModeTen", 0x27001E2B, "All-in-One", false, true, true},
                      ModeListCase{"OtherComputerTakingModeTen", 0x11111E2B, "All-in-One", false, false, true}),
    [](const ::testing::TestParamInfo<ModeListCase>& info) { return std::string(info.param.name); });

// The product line's default machine with its panel on an adapter of
// `subSys` and of the given identity. With `threeD` the graphics driver's
// control library is there, whose displays take three-dimensional tables;
// without it the panel has none. The second adapter keeps the machine a
// supported platform.
void UsePlatformPanelMachine(std::uint32_t subSys, const std::string& pnpId, std::uint16_t productCode, bool threeD)
{
    // Edits a copy of the default machine through references into it, so every change has to be
    // made before SetCurrentMachine. Keeping the rest of the default leaves the second adapter in
    // place.
    Platform::SimulatedMachine machine = Platform::SimulatedMachine::Default();
    auto& adapter = machine.adapters.at(0);
    adapter.subSysId = subSys;
    auto& panel = adapter.outputs.at(0).monitors.at(0);
    panel.pnpId = pnpId;
    panel.productCode = productCode;
    // Carries the new maker and product code into the EDID, from which the registry is seeded
    // below.
    Platform::RebuildEdid(panel);
    ASSERT_TRUE(Platform::SetCurrentMachine(machine));
    ASSERT_TRUE(Simulators::SeedMachineRegistry(machine));
    // Installed before the test calls Start, so the library is there when the plug-ins look for
    // it.
    if (threeD) {
        Platform::Igcl::InstallIgclLibrary();
    }
}

// `texts` and `commands` describe the same submenu in the same order: entry i must have text i and
// command i.
struct PlatformModesCase {
    const char* name;
    std::uint32_t subSys;
    const char* pnpId;
    std::uint16_t productCode;
    bool threeD;
    std::vector<std::string> texts;
    std::vector<UINT> commands;
};

void PrintTo(const PlatformModesCase& c, std::ostream* os) { *os << c.name; }

class PlatformModesTest : public DdcTrayTest, public ::testing::WithParamInterface<PlatformModesCase> {};

// Compares texts and commands separately, so a right label on a wrong command is caught as well.
TEST_P(PlatformModesTest, TheDisplayModeSubmenuFollowsThePanelAndItsColourTables)
{
    const PlatformModesCase& c = GetParam();
    UsePlatformPanelMachine(c.subSys, c.pnpId, c.productCode, c.threeD);
    Start();
    // The colour-mode plug-in answers for the three-dimensional tables once it has started.
    WaitForPluginReady(app_->GetProduct(), PluginIds::GraphicsColour);
    // Opening the menu earlier could give the shorter list, as if the panel had no
    // three-dimensional tables.
    WaitForPluginReady(app_->GetProduct(), PluginIds::ColorModes);
    RightClick();
    const auto menu = Platform::LastShownMenu();
    // Found by its text, because the entries before it may differ from machine to machine.
    const auto modes = std::find_if(menu.begin(), menu.end(),
                                    [](const Platform::MenuItem& item) { return item.text == "Display Mode"; });
    ASSERT_NE(modes, menu.end()) << ::testing::PrintToString(Texts(menu));
    EXPECT_EQ(Texts(modes->subItems), c.texts);
    std::vector<UINT> commands;
    for (const auto& item : modes->subItems) {
        commands.push_back(item.id);
    }
    EXPECT_EQ(commands, c.commands);
}

// The two ProductDisplay cases differ in `threeD` alone: with the tables the submenu grows from
// two entries to five. The all-in-one panel adds 1038 ahead of Native, and the panel of another
// type gets three entries, with 1026 for its photo mode.
INSTANTIATE_TEST_SUITE_P(
    Panels, PlatformModesTest,
    ::testing::Values(
        PlatformModesCase{"PanelOfAnotherType", 0x22D81E2B, "XPN", 0x0100, true,
                          {"Default", "Photos and Videos", "Native"}, {1027, 1026, 1039}},
        PlatformModesCase{"ProductDisplayWithoutThreeDTables", 0x25001E2B, "NVK", 0x4E21, false,
                          {"Default", "Native"}, {1027, 1039}},
        PlatformModesCase{"ProductDisplayWithThreeDTables", 0x25001E2B, "NVK", 0x4E21, true,
                          {"Default", "Web (sRGB)", "Printing and Imaging (Adobe RGB)", "Photos and Videos (DCI-P3)",
                           "Native"},
                          {1027, 1035, 1036, 1037, 1039}},
        PlatformModesCase{"AllInOnePanel", 0x26011E2B, "NVK", 0x5A11, true,
                          {"Default", "Web (sRGB)", "Printing and Imaging (Adobe RGB)", "Photos and Videos (DCI-P3)",
                           "Low Blue Light", "Native"},
                          {1027, 1035, 1036, 1037, 1038, 1039}}),
    [](const ::testing::TestParamInfo<PlatformModesCase>& info) { return std::string(info.param.name); });

// An on-screen-display plug-in that knows its mode; asking it to read the
// monitor is recorded (the menu must not).
class KnownModeOsd : public PlugInBase, public IOsd {
public:
    explicit KnownModeOsd(IProduct* owner) : PlugInBase(owner, PluginIds::Osd) {}
    // Static because the product builds the plug-in and the test holds no pointer to it. It
    // therefore outlives a test, and each test that checks it sets it to zero first; atomic
    // because plug-ins may be asked from other threads.
    static inline std::atomic<int> monitorReads{0};
    // Display-mode writes queued and input switches, as "mode N" and "input N".
    static inline std::vector<std::string> work;
    // Answers without touching a monitor: the mode is 10, and any code but the display mode is
    // refused. The minimum and maximum are left as the caller had them.
    bool GetValue(std::uint32_t, std::uint8_t code, std::uint16_t&, std::uint16_t&, std::uint16_t& current) override
    {
        current = 10;
        return code == VcpCode::DisplayMode;
    }
    // Gives the same answer as GetValue, so a menu that used it would look right; the counter is
    // what tells the two apart.
    bool QueryValue(std::uint32_t display, std::uint8_t code, std::uint16_t& minimum, std::uint16_t& maximum,
                    std::uint16_t& current) override
    {
        ++monitorReads;
        return GetValue(display, code, minimum, maximum, current);
    }
    bool SetValueAsync(std::uint32_t display, std::uint8_t code, std::uint16_t value) override
    {
        // Only display 0 is accepted, so a command aimed at another display records nothing and
        // the comparison fails.
        if (display != 0 || code != VcpCode::DisplayMode) {
            return false;
        }
        work.push_back("mode " + std::to_string(value));
        return true;
    }
    // Waits for the monitor: the window commands must not use it.
    bool SetValue(std::uint32_t, std::uint8_t, std::uint16_t) override
    {
        // This entry is in no expected list, so any use of the waiting call shows up as a
        // mismatch.
        work.push_back("waited");
        return true;
    }
    bool RefreshValue(std::uint32_t, std::uint8_t) override { return false; }
    bool GetSupportedValues(std::uint32_t, std::uint8_t, std::vector<std::uint16_t>&) override { return false; }
    void ApplyViewMode(std::uint32_t, std::uint16_t) override {}
    bool RestoreFactoryDefaults(std::uint32_t) override { return false; }
    bool RefreshValues(std::uint32_t, const std::vector<std::uint8_t>&, PostKind) override { return false; }
    bool PostJob(const std::shared_ptr<ILumiraJob>&, std::shared_ptr<IWorkToken>*) override { return false; }
    bool GetValueForService(std::uint32_t, std::uint8_t, std::uint16_t&, std::uint16_t&, std::uint16_t&) override
    {
        return false;
    }
    bool SwitchToComputerInput(std::uint32_t display) override
    {
        work.push_back("input pc " + std::to_string(display));
        return true;
    }
    bool SwitchToExternalInput(std::uint32_t display) override
    {
        work.push_back("input hdmi " + std::to_string(display));
        return true;
    }
};

// The real product with one plug-in exchanged; every other registration passes through unchanged.
class KnownModeProduct : public Product {
public:
    using Product::Product;

protected:
    void RegisterBuilder(PluginID id, std::unique_ptr<IPluginFactory> factory) override
    {
        if (id == PluginIds::Osd) {
            // The factory that came in is destroyed here and the replacement is registered under
            // the same id, so the product finds it where it would look for the real one.
            factory = std::make_unique<PluginBuilder<KnownModeOsd>>();
        }
        Product::RegisterBuilder(id, std::move(factory));
    }
};

// The plug-in reports mode 10, which is the second entry here, so the tick must move from Default
// to "Web (sRGB)".
TEST_F(TrayTest, ThePlatformMenuChecksTheModeTheOnScreenDisplayKnowsWithoutReadingTheMonitor)
{
    KnownModeOsd::monitorReads = 0;
    Start<KnownModeProduct>();
    RightClick();
    const auto menu = Platform::LastShownMenu();
    ASSERT_EQ(Texts(menu), (std::vector<std::string>{"Display Mode", "-", "About", "Exit"}));
    // Guards the indexing below.
    ASSERT_EQ(menu[0].subItems.size(), 5u);
    EXPECT_EQ(menu[0].subItems[1].text, "Web (sRGB)");
    EXPECT_TRUE(menu[0].subItems[1].flags & MF_CHECKED);
    EXPECT_FALSE(menu[0].subItems[0].flags & MF_CHECKED);
    EXPECT_EQ(KnownModeOsd::monitorReads, 0);
}

} // namespace
} // namespace Lumira

#include "Vistrel/core/diagnostics/DebugPrint.h"

#include "Platform/core/DebugOutput.h"

namespace Lumira {
namespace {

// One row serves two tests: with a working plug-in `work` must be recorded and `trace` absent;
// without one `trace` must appear.
struct WindowCommandCase {
    WPARAM command;
    std::string work;  // what a working on-screen-display plug-in is asked
    std::string trace; // what is traced when no plug-in does it
};

// For 1025 the plug-in is asked for "mode 10", for 1044 "mode 6"; the command number and the mode
// value are unrelated numbers, so the table spells out both. Traces are compared as whole lines
// and must match to the last character.
const WindowCommandCase WindowCommandCases[] = {
    {1025, "mode 10", "[MainWndProc] display mode 10 not set: no on-screen-display plug-in took it."},
    {1027, "mode 0", "[MainWndProc] display mode 0 not set: no on-screen-display plug-in took it."},
    {1038, "mode 77", "[MainWndProc] display mode 77 not set: no on-screen-display plug-in took it."},
    {1044, "mode 6", "[MainWndProc] display mode 6 not set: no on-screen-display plug-in took it."},
    {3261, "input hdmi 0", "[MainWndProc] input switch 3261 not carried out: no on-screen-display plug-in did it."},
    {3262, "input pc 0", "[MainWndProc] input switch 3262 not carried out: no on-screen-display plug-in did it."},
};

// The product line without its on-screen-display plug-in: the real one may
// or may not be ready by the time the commands come, so it is left out.
class NoOsdProduct : public Product {
public:
    using Product::Product;

protected:
    void RegisterBuilder(PluginID id, std::unique_ptr<IPluginFactory> factory) override
    {
        // The factory is simply dropped for this id, so the product has no such plug-in from the
        // start, whatever the timing.
        if (id != PluginIds::Osd) {
            Product::RegisterBuilder(id, std::move(factory));
        }
    }
};

// No on-screen-display plug-in takes the commands: each is traced as not carried out.
TEST_F(TrayTest, DisplayModeAndInputCommandsForAHolderAreTracedAsNotDone)
{
    Start<NoOsdProduct>();
    // Set after Start, so the raised level covers the commands and not the start-up.
    SetDebugLogLevel(3);
    for (const auto& c : WindowCommandCases) {
        // A new capture for each command, so a line traced for an earlier one cannot satisfy this
        // check.
        Platform::DebugCapture capture;
        // The command counts as handled, with result 0, even though no plug-in carried it out.
        EXPECT_EQ(Platform::SendMessage(window_, WM_COMMAND, c.command, 0), 0) << c.command;
        const auto lines = capture.Lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.trace), lines.end()) << c.command;
    }
}

// The commands are sent, so the plug-in has been asked by the time each call returns and no
// message loop is needed.
TEST_F(TrayTest, DisplayModeAndInputCommandsReachAWorkingPlugInWithoutWaiting)
{
    KnownModeOsd::work.clear();
    Start<KnownModeProduct>();
    SetDebugLogLevel(3);
    std::vector<std::string> expected;
    for (const auto& c : WindowCommandCases) {
        Platform::DebugCapture capture;
        Platform::SendMessage(window_, WM_COMMAND, c.command, 0);
        expected.push_back(c.work);
        const auto lines = capture.Lines();
        EXPECT_EQ(std::find(lines.begin(), lines.end(), c.trace), lines.end()) << c.command;
    }
    // Compares the whole sequence: a missing, repeated or reordered request fails, and so does a
    // "waited".
    EXPECT_EQ(KnownModeOsd::work, expected);
}

} // namespace
} // namespace Lumira
