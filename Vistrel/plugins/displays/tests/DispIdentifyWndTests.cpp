/*
 * Drives the on-screen display numbers through real window messages and inspects the windows that
 * result. A test calls Use to build the monitors and copy the images, then Start to load the
 * images and run the window thread. Only then does a message window exist for Send, whose effects
 * are read back through Windows and the layered image of each window.
 */
#include "Vistrel/plugins/displays/DispIdentifyWnd.h"

#include "Vistrel/plugins/testing/MachineDisplays.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"

#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowMessages.h"
#include "Platform/gdiplus/LayeredWindows.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Simulators/machine/MachineBuilders.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Lumira {
namespace {

using namespace Platform;

class DispIdentifyWndTest : public Platform::Testing::PlatformTest {
protected:
    // `screens` monitors side by side, 1920 x 1080 each; the eight images in the program's folder.
    void Use(int screens)
    {
        SimulatedMachine machine;
        auto& adapter = Simulators::AddAdapter(machine, Simulators::MakeAdapter("gpu", "Graphics", 0x10DE, 0x2206, 0));
        for (int i = 0; i < screens; ++i) {
            auto monitor = Simulators::MakeMonitor("m" + std::to_string(i), "NVK", static_cast<std::uint16_t>(i + 1), "M");
            auto output = Simulators::MakeOutput(i + 1, RECT{1920 * i, 0, 1920 * (i + 1), 1080}, monitor);
            output.primary = i == 0;
            adapter.outputs.push_back(output);
        }
        ASSERT_TRUE(SetCurrentMachine(machine));
        const auto folder = Root() / "drive_c" / "Program Files" / "Vistrel" / "ui" / "common" / "img";
        // The folder and its parents must exist first: the copy then puts the image files directly
        // into it, and would not create missing parents itself.
        std::filesystem::create_directories(folder);
        std::filesystem::copy(IDENTIFY_IMAGES_DIR, folder);
        displays_ = std::make_unique<Lumira::Testing::MachineDisplays>();
        identify_ = std::make_unique<DispIdentifyWnd>(&product_, displays_.get());
    }

    void Start()
    {
        // Images are read from disk here, so a test that wants one missing has to delete it
        // between Use and Start.
        identify_->LoadImages();
        ASSERT_TRUE(identify_->StartWindowThread());
    }

    static void Send(UINT message, WPARAM wParam)
    {
        // SendMessage returns only after the window procedure has handled the message, even on
        // another thread, so tests can look at the windows at once without waiting.
        SendMessage(DispIdentifyWnd::GetMessageWindow(), message, wParam, 0);
    }

    static std::vector<HWND> Windows()
    {
        std::vector<HWND> windows;
        // A null parent searches the top-level windows, and each search resumes after the previous
        // match until none is left. Hidden windows are found too, and the order is the Z order,
        // not the screen order.
        for (HWND w = nullptr; (w = FindWindowEx(nullptr, w, DispIdentifyWnd::WindowClass, DispIdentifyWnd::WindowTitle));) {
            windows.push_back(w);
        }
        return windows;
    }

    // Members are destroyed in reverse order, so the window object goes before the displays and
    // the product whose pointers it was given.
    Lumira::Testing::PluginTestProduct product_;
    std::unique_ptr<Lumira::Testing::MachineDisplays> displays_;
    std::unique_ptr<DispIdentifyWnd> identify_;
};

TEST_F(DispIdentifyWndTest, EachScreenShowsItsImageInItsMiddle)
{
    Use(2);
    Start();
    Send(DispIdentifyWnd::ShowMessage, 1);
    const auto windows = Windows();
    ASSERT_EQ(windows.size(), 2u);
    std::vector<POINT> positions;
    for (HWND window : windows) {
        EXPECT_TRUE(IsWindowVisible(window));
        EXPECT_TRUE(GetWindowLongPtr(window, GWL_EXSTYLE) & WS_EX_LAYERED);
        const auto image = LayeredWindowImageForTest(window);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size, (SIZE{40, 56}));
        EXPECT_EQ(image->argb.front(), 0x80000000u) << "the image's half-transparent corner";
        positions.push_back(image->position);
    }
    std::sort(positions.begin(), positions.end(), [](POINT a, POINT b) { return a.x < b.x; });
    // Centring a 40 x 56 image on 1920 x 1080 gives (1920 - 40) / 2 = 940 and (1080 - 56) / 2 =
    // 512; the second screen adds its left edge, 1920.
    EXPECT_EQ(positions[0], (POINT{940, 512}));
    EXPECT_EQ(positions[1], (POINT{1920 + 940, 512}));
}

TEST_F(DispIdentifyWndTest, ASecondRequestKeepsTheWindowsAndTheTimerHidesThem)
{
    Use(2);
    Start();
    Send(DispIdentifyWnd::ShowMessage, 1);
    const auto first = Windows();
    Send(DispIdentifyWnd::ShowMessage, 1);
    EXPECT_EQ(Windows(), first);
    Send(WM_TIMER, DispIdentifyWnd::HideTimer);
    // The search also finds invisible windows, so an empty result means they were destroyed, not
    // merely hidden.
    EXPECT_TRUE(Windows().empty());
}

TEST_F(DispIdentifyWndTest, ScreensBeyondTheEightImagesGetNoWindow)
{
    Use(10);
    Start();
    Send(DispIdentifyWnd::ShowMessage, 1);
    EXPECT_EQ(Windows().size(), 8u);
}

TEST_F(DispIdentifyWndTest, AMissingImageShowsNothingOnItsScreen)
{
    Use(2);
    std::filesystem::remove(Root() / "drive_c" / "Program Files" / "Vistrel" / "ui" / "common" / "img" / "img_identify_2_100.png");
    Start();
    Send(DispIdentifyWnd::ShowMessage, 1);
    const auto windows = Windows();
    ASSERT_EQ(windows.size(), 2u);
    // Both windows exist but only one has an image. Adding the two flags keeps the check
    // independent of which window is found first.
    const int drawn = static_cast<int>(LayeredWindowImageForTest(windows[0]).has_value()) +
                      static_cast<int>(LayeredWindowImageForTest(windows[1]).has_value());
    EXPECT_EQ(drawn, 1);
}

TEST_F(DispIdentifyWndTest, WithoutTheWindowThreadNothingIsPosted)
{
    Use(1);
    EXPECT_FALSE(DispIdentifyWnd::PostShow());
    Start();
    EXPECT_TRUE(DispIdentifyWnd::PostShow());
    // Destroying the object must also clear the message window that the static functions use.
    identify_.reset();
    EXPECT_EQ(DispIdentifyWnd::GetMessageWindow(), nullptr);
}

} // namespace
} // namespace Lumira
