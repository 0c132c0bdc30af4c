/*
 * Checks how a zoom helper turns monitor DPI, a user zoom step and the browser's own zoom into the
 * zoom it asks of a page and the size it gives the page window. The fixture sets up a simulated
 * two-monitor desktop, loads the DPI calls and opens one window, whose x position decides which
 * DPI applies. The helper drives a page double that records zoom requests and script calls, and
 * the tests compare those records with the window's rectangle. The window has to be opened before
 * the helper is used, because opening it also runs Init.
 */
#include "Vistrel/core/system/DpiApi.h"
#include "Vistrel/ui/HtmlDlgZoomHelper.h"

#include "Platform/desktop/CurrentDesktop.h"
#include "Platform/desktop/DpiAwareness.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/desktop/WindowPosition.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/modules/ModuleLoader.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Simulators/machine/MachineBuilders.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace Lumira {
namespace {

constexpr const char* PageClass = "ZoomTestPage";

// A page whose browser takes whatever zoom it is asked for.
class PageGui : public IGui {
public:
    HWND GetHwnd() override { return window; }
    bool CallScript(const std::string& function, const std::vector<std::string>& args) override
    {
        // Function and arguments are joined by blanks, so a call of dpi_changed with 150 is
        // recorded as "dpi_changed 150".
        std::string call = function;
        for (const auto& arg : args) {
            call += " " + arg;
        }
        scripts.push_back(call);
        return true;
    }
    std::int32_t Zoom(std::int32_t percent) override
    {
        // Zero is a question, not a request: it answers the current zoom and leaves nothing in
        // asked, so the tests can count real requests.
        if (percent == 0) {
            return current;
        }
        asked.push_back(percent);
        return current = percent;
    }

    HWND window = nullptr;
    std::int32_t current = 100;
    std::vector<std::int32_t> asked;
    std::vector<std::string> scripts;
};

// Monitor 1 (0..1920) at 96 DPI, monitor 2 (1920..3840) at 144 DPI.
class ZoomHelperTest : public Platform::Testing::PlatformTest {
protected:
    ZoomHelperTest()
    {
        const Platform::SimulatedMachine machine = Simulators::MakeTwoMonitorMachine();
        EXPECT_TRUE(Platform::SetCurrentMachine(machine));
        Platform::VirtualDesktop desktop;
        // 144 DPI against the usual 96 is 150 percent, the DpiZoom expected of windows opened at x
        // = 2000.
        desktop.monitorDpi.push_back({"\\\\.\\DISPLAY2", 144});
        EXPECT_TRUE(Platform::SetCurrentDesktop(desktop));
        // The module has to be in place before Load, which looks up the monitor DPI call. Without
        // that call the helper falls back to the device context.
        Platform::InstallShcoreModule();
        DpiApi::Load();
        WNDCLASSEX windowClass;
        windowClass.lpfnWndProc = &Platform::DefWindowProc;
        windowClass.lpszClassName = PageClass;
        static_cast<void>(Platform::RegisterClassEx(windowClass));
    }
    ~ZoomHelperTest() override
    {
        if (gui.window != nullptr) {
            Platform::DestroyWindow(gui.window);
        }
    }

    // A 400 x 300 page window at x, with its helper initialised.
    HtmlDlgZoomHelper& Open(int x, std::int32_t browserZoom = 100)
    {
        // Only one handle is kept for the destructor, so a test opens one window.
        gui.window = Platform::CreateWindowEx(0, PageClass, "page", WS_POPUP, x, 100, 400, 300, nullptr, nullptr,
                                              nullptr, nullptr);
        EXPECT_NE(gui.window, nullptr);
        // Set before Init, so the helper cannot meet the default of 100 in place of the zoom the
        // test chose.
        gui.current = browserZoom;
        helper.Init(gui.window);
        return helper;
    }

    RECT WindowRect() const
    {
        RECT rect{};
        EXPECT_TRUE(Platform::GetWindowRect(gui.window, &rect));
        return rect;
    }

    SIZE WindowSize() const
    {
        const RECT rect = WindowRect();
        return SIZE{rect.right - rect.left, rect.bottom - rect.top};
    }

    static std::vector<LONG> Edges(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

    // Declared before the helper that points to it, so it is built first and destroyed last.
    PageGui gui;
    HtmlDlgZoomHelper helper{&gui};
};

// DPI percentages below 125 count as 125, so the factor is 125 / 125 and the base of 90 is asked
// for unchanged.
TEST_F(ZoomHelperTest, At96DpiThePageShowsAtTheBrowsersOwnZoom)
{
    Open(100, 90);
    EXPECT_EQ(helper.DpiZoom(), 100);
    EXPECT_EQ(helper.SetDpiZoom(0), 100);
    EXPECT_EQ(gui.asked, std::vector<std::int32_t>{90});
    EXPECT_EQ(helper.EffectiveZoom(), 100);
    EXPECT_EQ(WindowSize().cx, 400);
    EXPECT_EQ(WindowSize().cy, 300);
    // The same DPI again changes nothing.
    EXPECT_EQ(helper.SetDpiZoom(0), 100);
    EXPECT_EQ(gui.asked.size(), 1U);
}

// 150 * 90 / 125 is 108, and 108 against a base of 90 is 120 percent. The window follows that
// ratio, not the browser's figure: 400 becomes 480 and 300 becomes 360.
TEST_F(ZoomHelperTest, At144DpiTheBrowserZoomIs150TimesBaseOver125AndTheWindowGrows)
{
    Open(2000, 90);
    EXPECT_EQ(helper.DpiZoom(), 150);
    EXPECT_EQ(helper.SetDpiZoom(0), 150);
    EXPECT_EQ(gui.asked, std::vector<std::int32_t>{150 * 90 / 125});
    EXPECT_EQ(helper.EffectiveZoom(), 120);
    EXPECT_EQ(WindowSize().cx, 480);
    EXPECT_EQ(WindowSize().cy, 360);
}

TEST_F(ZoomHelperTest, UserZoomStepsApplyOnlyWhenTheyChange)
{
    Open(100);
    helper.SetDpiZoom(0);
    gui.asked.clear();
    // 100 is the step already in force, so nothing is asked of the browser.
    EXPECT_EQ(helper.SetZoom(100), 100);
    EXPECT_TRUE(gui.asked.empty());
    // max(dpi, 125) * zoom / 100 * base / 125 in integers: 50 percent is 49.
    for (const auto& [step, browser, width] : {std::tuple{200, 200, 800}, {50, 49, 196}, {20, 20, 80}}) {
        // For step 50, 125 * 50 / 100 is cut to 62, 62 * 100 / 125 is cut to 49, and 400 at 49
        // percent is 196 wide.
        EXPECT_EQ(helper.SetZoom(step), step);
        EXPECT_EQ(helper.GetZoom(), step);
        EXPECT_EQ(gui.asked.back(), browser);
        EXPECT_EQ(WindowSize().cx, width) << step;
    }
    EXPECT_EQ(gui.asked.size(), 3U);
}

TEST_F(ZoomHelperTest, PositioningScalesTheSizeAndKeepsTheLogicalOne)
{
    Open(2000);
    helper.SetDpiZoom(0);
    ASSERT_TRUE(helper.SetWindowPos(nullptr, 1950, 50, 500, 350, SWP_NOZORDER));
    EXPECT_EQ(WindowSize().cx, 600);
    EXPECT_EQ(WindowSize().cy, 420);
    double x = 0;
    double y = 0;
    helper.GetScale(x, y);
    EXPECT_DOUBLE_EQ(x, 1.2);
    EXPECT_DOUBLE_EQ(y, 1.2);
    // A zoom step keeps the size the caller asked for, not the scaled one.
    helper.SetZoom(200);
    // 150 * 200 / 100 * 100 / 125 is 240 percent, applied to the 500 asked for. Scaling the 600 on
    // screen instead would give 1440.
    EXPECT_EQ(WindowSize().cx, 1200);
    // SWP_NOSIZE is not passed, so the logical size becomes 0 x 0. No ratio can be taken from a
    // zero width, and the scale is then 1.0.
    ASSERT_TRUE(helper.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER));
    helper.GetScale(x, y);
    EXPECT_DOUBLE_EQ(x, 1.0);
}

// Both the scaled size and the edge computed from it are held to the LONG range. In the last case
// 1000 scales to 1200 above Min, while -1000 would put the bottom edge below Min and stops there.
TEST_F(ZoomHelperTest, ScaledSizesAreHeldToTheRange)
{
    constexpr LONG Max = std::numeric_limits<LONG>::max();
    constexpr LONG Min = std::numeric_limits<LONG>::min();
    Open(2000);
    helper.SetDpiZoom(0); // 120 percent
    const struct {
        int x;
        int y;
        int width;
        int height;
        RECT placed;
    } cases[] = {
        {1950, 50, Max, Max, {1950, 50, Max, Max}},
        {0, 0, Min, Min, {0, 0, Min, Min}},
        {Max, Max, -1, -1, {Max, Max, Max - 1, Max - 1}},
        {Min, Min, 1000, -1000, {Min, Min, Min + 1200, Min}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(helper.SetWindowPos(nullptr, c.x, c.y, c.width, c.height, SWP_NOZORDER));
        EXPECT_EQ(Edges(WindowRect()), Edges(c.placed)) << c.x << "," << c.y << " " << c.width << "x" << c.height;
    }
    // The logical size is kept, and a zoom step scales it again: 480 percent.
    ASSERT_TRUE(helper.Resize(Max, 1000));
    // Max times 1.2 is held to Max, and Min + Max is -1, hence the right edge.
    EXPECT_EQ(Edges(WindowRect()), Edges(RECT{Min, Min, -1, Min + 1200}));
    helper.SetZoom(400);
    EXPECT_EQ(Edges(WindowRect()), Edges(RECT{Min, Min, -1, Min + 4800}));

    // A window placed wider and taller than a LONG holds gives the largest logical size.
    WINDOWPLACEMENT placement;
    ASSERT_TRUE(Platform::GetWindowPlacement(gui.window, &placement));
    placement.rcNormalPosition = RECT{Min, Min, Max, Max};
    ASSERT_TRUE(Platform::SetWindowPlacement(gui.window, &placement));
    // A new helper has to take its logical size from the window itself. The width from Min to Max
    // does not fit a LONG, so it is held to Max and the right edge lands on -1.
    HtmlDlgZoomHelper fresh{&gui};
    fresh.Init(gui.window);
    EXPECT_EQ(fresh.DpiZoom(), 100);
    fresh.SetDpiZoom(0);
    EXPECT_EQ(fresh.EffectiveZoom(), 100);
    EXPECT_EQ(Edges(WindowRect()), Edges(RECT{Min, Min, -1, -1}));
}

TEST_F(ZoomHelperTest, AMonitorDpiPastAnyScreensIsHeldToTheLargestPercent)
{
    Platform::VirtualDesktop desktop;
    desktop.monitorDpi.push_back({"\\\\.\\DISPLAY2", std::numeric_limits<UINT>::max()});
    ASSERT_TRUE(Platform::SetCurrentDesktop(desktop));
    // A browser at the largest zoom too: the zoom it is asked for is held to the range.
    Open(2000, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(helper.DpiZoom(), std::numeric_limits<std::int32_t>::max());
    helper.SetDpiZoom(0);
    helper.SetZoom(400);
    // The zoom step is passed on although its result is held to the same limit. Request and base
    // are then equal, which makes the effective zoom 100 and leaves the window at 400.
    EXPECT_EQ(gui.asked, (std::vector<std::int32_t>{std::numeric_limits<std::int32_t>::max(),
                                                    std::numeric_limits<std::int32_t>::max()}));
    EXPECT_EQ(helper.EffectiveZoom(), 100);
    EXPECT_EQ(WindowSize().cx, 400);
}

TEST_F(ZoomHelperTest, MovingToAnotherMonitorRezoomsAndTellsThePage)
{
    Open(100);
    helper.SetDpiZoom(0);
    // Moved behind the helper's back, so the new DPI takes effect only when OnDpiChanged is
    // called.
    ASSERT_TRUE(Platform::SetWindowPos(gui.window, nullptr, 2000, 100, 400, 300, SWP_NOZORDER));
    EXPECT_EQ(helper.GetDpi(), 144U);
    helper.OnDpiChanged();
    EXPECT_EQ(gui.scripts, std::vector<std::string>{"dpi_changed 150"});
    EXPECT_EQ(gui.asked.back(), 120);
    EXPECT_EQ(WindowSize().cx, 480);
}

// Both calls would normally resize the window; neither may restore it.
TEST_F(ZoomHelperTest, AMinimisedWindowStaysMinimised)
{
    Open(100);
    Platform::ShowWindow(gui.window, SW_MINIMIZE);
    helper.SetDpiZoom(0);
    helper.SetZoom(150);
    EXPECT_TRUE(Platform::IsIconic(gui.window));
}

TEST_F(ZoomHelperTest, WithoutTheMonitorCallTheDeviceContextGivesTheDpi)
{
    Platform::SetModuleAbsentForTest("Shcore.dll", true);
    Platform::ResetModulesForTest();
    // Load has to run again after the module is taken away, or the call found by the fixture would
    // stay in use.
    DpiApi::Load();
    ASSERT_EQ(DpiApi::GetDpiForMonitor(), nullptr);
    Open(2000);
    // The device context reports the primary monitor's DPI.
    EXPECT_EQ(helper.DpiZoom(), 100);
    EXPECT_EQ(helper.GetDpi(), 96U);
}

} // namespace
} // namespace Lumira
