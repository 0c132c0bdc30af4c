#include "Vistrel/core/features/IDdc.h"
#include "Vistrel/core/product/App.h"
#include "Vistrel/core/shell/MainWndProc.h"
#include "Vistrel/core/shell/Product.h"
#include "Vistrel/core/shell/TrayMenu.h"
#include "Vistrel/core/shell/tests/ShellFixture.h"
#include "Vistrel/core/system/TaskTray.h"

#include "Platform/desktop/MessageQueue.h"

#include "Simulators/machine/RegistrySeeds.h"

#include <gtest/gtest.h>

namespace Lumira {
namespace {

class TrayTest : public Testing::ShellTest {
protected:
    void Start()
    {
        app_ = std::make_unique<App>([](App& a) { return std::make_unique<Product>(&a); });
        SetMainWindowApp(app_.get());
        WNDCLASSEX windowClass;
        windowClass.lpfnWndProc = &MainWndProc;
        windowClass.lpszClassName = std::string(MainWindowClass);
        Platform::RegisterClassEx(windowClass);
        window_ = Platform::CreateWindowEx(0, MainWindowClass, MainWindowTitle, WS_POPUP, 0, 0, 0, 0, nullptr,
                                           nullptr, nullptr, nullptr);
        app_->SetMainWindow(window_);
        app_->Init();
        AddTrayIcon(window_);
        app_->GetTaskTray().SetEntry(window_, TaskTray::TrayIconId);
    }

    ~TrayTest() override
    {
        if (app_) {
            app_->Exit();
            SetMainWindowApp(nullptr);
            Platform::DestroyWindow(window_);
        }
        DestroyTrayMenu();
    }

    static std::vector<std::string> Texts(const std::vector<Platform::MenuItem>& items)
    {
        std::vector<std::string> texts;
        for (const auto& item : items) {
            texts.push_back((item.flags & MF_SEPARATOR) ? "-" : item.text);
        }
        return texts;
    }

    void RightClick() { Platform::SendMessage(window_, TaskTray::TrayCallbackMessage, 128, 0x0204); }

    std::unique_ptr<App> app_;
    HWND window_ = nullptr;
};

TEST_F(TrayTest, OtherComputersWithoutThePanelOfferInputAdvancedAboutExit)
{
    UseMachineWithSubsystem(0x11111E2B);
    Start();
    RightClick();
    EXPECT_EQ(Texts(Platform::LastShownMenu()),
              (std::vector<std::string>{"Switch to HDMI Input", "-", "Advanced", "-", "About", "Exit"}));
}

TEST_F(TrayTest, WithTheHdrSwitchThePlatformMenuIsAboutAndExit)
{
    SetUserDword("DisableCurrrentColorSpaceByHDR", 1);
    Start();
    RightClick();
    EXPECT_EQ(Texts(Platform::LastShownMenu()), (std::vector<std::string>{"About", "Exit"}));
}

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

TEST_F(TrayTest, AChosenItemArrivesAsItsCommandAndALeftClickShows)
{
    Start();
    Platform::ScriptMenuChoice(3247u);
    RightClick();
    Platform::SendMessage(window_, TaskTray::TrayCallbackMessage, 128, 0x0201);
    MSG message;
    std::vector<WPARAM> commands;
    bool quit = false;
    while (Platform::PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_COMMAND) {
            commands.push_back(message.wParam);
        }
        quit = quit || message.message == WM_QUIT;
        Platform::DispatchMessage(&message);
    }
    EXPECT_EQ(commands, (std::vector<WPARAM>{3247, 3251}));
    EXPECT_TRUE(Platform::PeekMessage(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) || quit);
}

TEST_F(TrayTest, BalloonsShowOneAfterAnotherOnTheMainWindowsIcon)
{
    Start();
    // The DDC plug-in's first enumeration sleeps on the same test clock: it ends before the balloons are timed.
    if (auto* ddc = dynamic_cast<IDdc*>(app_->GetProduct()->FindPlugin(2))) {
        IDdc::Token enumerated;
        ddc->Enumerate(&enumerated, 0);
        if (enumerated) {
            enumerated->Wait(-1);
        }
    }
    const std::uint64_t start = TestClock().TickCount64();
    for (const char* title : {"a", "b", "c"}) {
        app_->ShowBalloon(title, "text", 2000);
    }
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

TEST_F(TrayTest, TheBrightnessNoticeIsSilentWhileMessagingIsOff)
{
    Start();
    Platform::SendMessage(window_, WM_COMMAND, 1040, 0);
    ASSERT_EQ(Platform::Balloons().size(), 1u);
    EXPECT_EQ(Platform::Balloons()[0].text, "Brightness cannot be adjusted when HDR is ON.");
    EXPECT_EQ(Platform::Balloons()[0].title, "Norvik Vistrel");
    SetUserDword("Messaging", 0);
    Platform::SendMessage(window_, WM_COMMAND, 1045, 0);
    EXPECT_EQ(Platform::Balloons().size(), 1u);
}

TEST_F(TrayTest, WindowCommandsAndMessages)
{
    Start();
    EXPECT_EQ(Platform::SendMessage(window_, WM_QUERYENDSESSION, 0, 0), 1);
    Platform::SendMessage(window_, WM_COMMAND, 3265, 0);
    Platform::SendMessage(window_, WM_COMMAND, MAKEWPARAM(3247, 1), 0); // not a command: no quit
    Platform::SendMessage(window_, WM_COMMAND, 3248, 0);
    MSG message;
    ASSERT_TRUE(Platform::PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_COMMAND);
    EXPECT_EQ(message.wParam, 3266u);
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

TEST_F(TrayTest, TheHotKeyMessageAlwaysShowsAndInputSwitchingIsQuietOnThePlatforms)
{
    Start();
    Platform::SendMessage(window_, RegisteredWindowMessages::Get().hotkey, 0, 0);
    Platform::SendMessage(window_, WM_COMMAND, 3261, 0);
    Platform::SendMessage(window_, WM_COMMAND, 3262, 0);
    MSG message;
    std::vector<WPARAM> commands;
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

TEST_F(TrayTest, OnOtherComputersTheAllInOnePanelBringsLowBlueLightTwice)
{
    Platform::SimulatedMachine machine;
    auto& adapter = Simulators::AddAdapter(machine, Simulators::MakeAdapter("gpu", "Graphics", 0x8086, 0x9A49, 0x11111E2B));
    auto panel = Simulators::MakeMonitor("panel", "NVK", 0x4E21, "Panel");
    // The displays plug-in names a monitor by its EDID, read from the registry.
    panel.model = "All-in-One";
    Platform::RebuildEdid(panel);
    adapter.outputs.push_back(Simulators::MakeOutput(1, RECT{0, 0, 1920, 1080}, panel));
    Platform::SetCurrentMachine(machine);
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
