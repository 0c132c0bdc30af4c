/*
 * Checks the grid editor's toolbar through the windows it makes: a test opens the editor, sends
 * mouse messages to the toolbar or a grid, and compares state, posted commands and picture with
 * what is expected. Button rectangles are in toolbar pixels while mouse messages carry screen
 * positions, so tests add the toolbar's position before they send. Looks are compared with the art
 * files at a few chosen pixels. Posted work runs on a separate window thread, so its results are
 * read after a sync.
 */
#include "Vistrel/partition/windows/DPSCToolBar.h"

#include "Vistrel/partition/tests/GridEditorFixture.h"
#include "Vistrel/partition/windows/DPSCToolBarMetrics.h"

#include "Vistrel/plugins/testing/ServicePluginDoubles.h"

#include "Platform/core/Text.h"
#include "Platform/desktop/ToolTips.h"
#include "Platform/desktop/WindowPosition.h"
#include "Platform/gdiplus/GdiplusImages.h"
#include "Platform/gdiplus/LayeredWindows.h"

#include <gtest/gtest.h>

namespace Lumira {

// Lets gtest print rectangles in failure messages. It stays outside the unnamed namespace, where
// the name would stand for a separate function.
void PrintTo(const RECT& r, std::ostream* os);

namespace {

using namespace Platform::Gdiplus;

// The variant's layout, in toolbar pixels.
const std::map<std::uint32_t, RECT> kVariantButtons{{1, {216, 17, 276, 77}},
                                                    {2, {146, 17, 206, 77}},
                                                    {3, {10, 17, 70, 77}},
                                                    {4, {356, 17, 416, 77}},
                                                    {5, {286, 17, 346, 77}}};

class DPSCToolBarTest : public Testing::GridEditorTest {
protected:
    RECT WindowRect(HWND window)
    {
        RECT rect{};
        EXPECT_TRUE(Platform::GetWindowRect(window, &rect));
        return rect;
    }

    // The pixel of an art file, premultiplied as the layered picture holds it.
    static std::uint32_t ArtPixel(const std::string& name, int x, int y)
    {
        const std::u16string path = Platform::Utf8ToUtf16("C:\\Program Files\\Vistrel\\ui\\common\\img\\" + name);
        GpBitmap* bitmap = nullptr;
        std::uint32_t argb = 0;
        if (GdipCreateBitmapFromFile(path.c_str(), &bitmap) != Ok) {
            ADD_FAILURE() << "no art " << name;
            return 0;
        }
        // A failed read is reported without leaving the function, so the bitmap is still disposed
        // of.
        EXPECT_EQ(GdipBitmapGetPixel(bitmap, x, y, &argb), Ok);
        (void)GdipDisposeImage(bitmap);
        return argb;
    }

    std::uint32_t ToolbarPixel(int x, int y)
    {
        const std::optional<Platform::LayeredWindowImage> image =
            Platform::LayeredWindowImageForTest(toolbar_->Window());
        if (!image || x < 0 || y < 0 || x >= image->size.cx || y >= image->size.cy) {
            ADD_FAILURE() << "no toolbar picture at " << x << "," << y;
            return 0;
        }
        // Rows are stored one after another: with a width of 428, pixel (120, 8) is entry 8 * 428
        // + 120 = 3544.
        return image->argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(image->size.cx) +
                           static_cast<std::size_t>(x)];
    }

    // The toolbar's picture shows this look of the button.
    void ExpectLook(std::uint32_t button, const std::string& look)
    {
        // Indexed by button number. The numbers start at 1, so entry 0 is a filler.
        static const char* const bases[] = {"", "dp_btn_remove", "dp_btn_undo", "dp_btn_save", "dp_btn_exit",
                                            "dp_btn_eraseall"};
        const RECT rect = kVariantButtons.at(button);
        const std::string name = std::string(bases[button]) + look + "_200.png";
        // The points are relative to the button and serve for both pictures. For button 2, whose
        // top left corner is (146, 17), the first one compares toolbar pixel (176, 47) with art
        // pixel (30, 30).
        for (const POINT probe : {POINT{30, 30}, POINT{5, 30}, POINT{30, 12}}) {
            EXPECT_EQ(ToolbarPixel(rect.left + probe.x, rect.top + probe.y), ArtPixel(name, probe.x, probe.y))
                << name << " at " << probe.x << "," << probe.y;
        }
    }

    void ToolbarMouse(UINT message, LONG x, LONG y) { Pointer(toolbar_->Window(), message, x, y); }
};

TEST_F(DPSCToolBarTest, TheProductsToolbarStandsAtItsScreensTopRightWithTheWholeArt)
{
    Open(1);
    HWND window = toolbar_->Window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Platform::GetClassName(window), DPSCToolBar::ClassName);
    EXPECT_EQ(Platform::GetWindowText(window), DPSCToolBar::WindowTitle);
    EXPECT_NE(Platform::GetWindowLongPtr(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_NE(Platform::GetWindowLongPtr(window, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
    EXPECT_TRUE(Platform::IsWindowVisible(window));
    EXPECT_EQ(toolbar_->GetState(), DPSCToolBar::Shown);
    EXPECT_EQ(toolbar_->Target(), Grid(1));
    EXPECT_EQ(WindowRect(window), (RECT{1482, 13, 1910, 93}));
    EXPECT_EQ(toolbar_->Buttons(), kVariantButtons);

    const auto image = Platform::LayeredWindowImageForTest(window);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size.cx, 428);
    EXPECT_EQ(image->size.cy, 80);
    // Both points lie outside the buttons, one above them (y 8 against 17) and one to the left of
    // them (x 2 against 10), so the background shows.
    EXPECT_EQ(ToolbarPixel(120, 8), ArtPixel("dp_background_200.png", 120, 8));
    EXPECT_EQ(ToolbarPixel(2, 40), ArtPixel("dp_background_200.png", 2, 40));
    for (std::uint32_t button = 1; button <= 5; ++button) {
        ExpectLook(button, "_off");
    }
    // Only 200 % art was asked for, whatever the screen's DPI.
    for (const auto& [name, loaded] : toolbar_->CachedImages()) {
        EXPECT_NE(name.find("_200.png"), std::string::npos) << name;
        EXPECT_TRUE(loaded) << name;
    }

    // Ending the edit hides it.
    EndEditing();
    EXPECT_EQ(toolbar_->GetState(), DPSCToolBar::Hidden);
    EXPECT_FALSE(Platform::IsWindowVisible(window));
}

TEST_F(DPSCToolBarTest, EveryButtonHasItsTooltipOverItsRectangle)
{
    Open(1);
    HWND tooltip = toolbar_->TooltipWindow();
    ASSERT_NE(tooltip, nullptr);
    EXPECT_EQ(Platform::GetClassName(tooltip), "tooltips_class32");
    EXPECT_TRUE(Platform::IsToolTipActive(tooltip));
    const std::vector<Platform::ToolTipTool> tools = Platform::ToolTipTools(tooltip);
    // Laid out again when shown: each tool replaced, never doubled.
    ASSERT_EQ(tools.size(), 5u);
    // Indexed by tool id, which is the button number less one: tool 0 belongs to button 1.
    const char* const texts[] = {
        "Click to select and highlight the line.  Then click the Trash can to remove.",
        "Click to Undo the last action.", "Click to Save the Customized setting.",
        "Click to Exit edit mode without savinig.", "Erase all Layouts."};
    for (const Platform::ToolTipTool& tool : tools) {
        ASSERT_LT(tool.id, 5u);
        EXPECT_EQ(tool.window, toolbar_->Window());
        // With this flag the tooltip control watches the window's mouse messages itself, so the
        // toolbar need not relay them.
        EXPECT_EQ(tool.flags & TTF_SUBCLASS, TTF_SUBCLASS);
        EXPECT_EQ(tool.text, texts[tool.id]);
        EXPECT_EQ(tool.rect, kVariantButtons.at(static_cast<std::uint32_t>(tool.id) + 1));
    }
}

TEST_F(DPSCToolBarTest, TheReleasePositionDecidesTheCommand)
{
    Open(1);
    HWND grid = Grid(1);
    // The first case presses undo at x 170 and releases over save at x 40, and save is what gets
    // posted. The undo case uses the button's corners (146, 17) and (206, 77), so the right and
    // bottom edges count as inside. A release at x 100, in the gap from 70 to 146, or at y 10,
    // above the row, posts nothing and leaves no button hot.
    struct Case {
        const char* name;
        POINT press;   // toolbar pixels
        POINT release; // toolbar pixels
        int command;   // -1: none
        std::uint32_t hot;
    } cases[] = {
        {"undo then save", {170, 40}, {40, 40}, 102, 3},
        {"save", {40, 40}, {40, 40}, 102, 3},
        {"undo", {146, 17}, {206, 77}, 100, 2},
        {"exit", {380, 50}, {380, 50}, 101, 4},
        {"remove", {240, 50}, {240, 50}, 105, 1},
        {"erase all", {300, 50}, {300, 50}, 106, 5},
        {"between buttons", {170, 40}, {100, 40}, -1, 0},
        {"above the buttons", {40, 40}, {40, 10}, -1, 0},
    };
    const POINT origin = toolbar_->Position();
    for (const Case& c : cases) {
        // Drops what the case before posted, so that the count of 1 below concerns this case.
        Platform::ClearDesktopOperations();
        ToolbarMouse(WM_LBUTTONDOWN, origin.x + c.press.x, origin.y + c.press.y);
        EXPECT_TRUE(toolbar_->Pressed()) << c.name;
        ToolbarMouse(WM_LBUTTONUP, origin.x + c.release.x, origin.y + c.release.y);
        EXPECT_FALSE(toolbar_->Pressed()) << c.name;
        EXPECT_EQ(toolbar_->Hot(), c.hot) << c.name;
        const auto posted = PostedCommands(grid);
        if (c.command < 0) {
            EXPECT_TRUE(posted.empty()) << c.name;
        } else {
            ASSERT_EQ(posted.size(), 1u) << c.name;
            EXPECT_EQ(posted[0].wParam, static_cast<WPARAM>(c.command)) << c.name;
        }
    }
}

TEST_F(DPSCToolBarTest, AHeldButtonLooksPressedAndTheReleasedOneHovered)
{
    Open(1);
    const POINT origin = toolbar_->Position();
    ToolbarMouse(WM_MOUSEMOVE, origin.x + 170, origin.y + 40);
    EXPECT_EQ(toolbar_->Hot(), 2u);
    ExpectLook(2, "_over");
    ToolbarMouse(WM_LBUTTONDOWN, origin.x + 170, origin.y + 40);
    ExpectLook(2, "_down");
    ExpectLook(3, "_off");
    // The pointer is over button 3 at the release without a move message before it, so the release
    // itself has to update the hover.
    ToolbarMouse(WM_LBUTTONUP, origin.x + 40, origin.y + 40);
    ExpectLook(3, "_over");

    // The pointer going back to the grid clears the hover look.
    Pointer(Grid(1), WM_MOUSEMOVE, 700, 700);
    EXPECT_EQ(toolbar_->Hot(), 0u);
}

TEST_F(DPSCToolBarTest, ThePointerOnTheSecondScreenTakesTheToolbarThere)
{
    ASSERT_TRUE(Platform::SetCursorPos(500, 500));
    Open(0);
    EXPECT_EQ(toolbar_->Screen(), 1u);
    EXPECT_EQ(WindowRect(toolbar_->Window()), (RECT{1482, 13, 1910, 93}));

    Pointer(Grid(2), WM_MOUSEMOVE, 2500, 600);
    EXPECT_EQ(toolbar_->Screen(), 2u);
    EXPECT_EQ(toolbar_->Target(), Grid(2));
    // 438 is the toolbar's width of 428 plus a gap of 10: 3840 - 438 = 3402, the left edge checked
    // below.
    EXPECT_EQ(toolbar_->Position().x, Testing::kEditorWork2.right - 438);
    EXPECT_EQ(toolbar_->Position().y, Testing::kEditorWork2.top + 13);
    EXPECT_EQ(WindowRect(toolbar_->Window()), (RECT{3402, 13, 3830, 93}));
    // The second screen's 144 DPI still shows the 200 % art.
    ASSERT_FALSE(toolbar_->CachedImages().empty());
    for (const auto& [name, loaded] : toolbar_->CachedImages()) {
        EXPECT_NE(name.find("_200.png"), std::string::npos) << name;
    }

    // The start's own check finds the pointer's screen too.
    ASSERT_TRUE(Platform::SetCursorPos(100, 100));
    ASSERT_TRUE(Platform::PostMessage(Grid(1), WM_COMMAND, 108, 0));
    // The command is posted, so the window thread handles it later; without the sync the screen
    // could still read 2.
    SyncWindowThread();
    EXPECT_EQ(toolbar_->Screen(), 1u);
}

TEST_F(DPSCToolBarTest, WithoutACustomisationTheBuiltInButtonsServe)
{
    Testing::PartitionDouble plain(&product_);
    // Done before the toolbar is made, so that the default metrics and not the variant's decide
    // its size. That gives 214 by 40, half of the variant's 428 by 80.
    DPSCToolBarMetrics::Set(DPSCToolBarMetrics{});
    const auto toolbar = DPSCToolBar::CreateToolbar(&plain, &product_);
    EXPECT_EQ(toolbar->Size().cx, 214);
    EXPECT_EQ(toolbar->Size().cy, 40);
    // Squares of 30. From left to right the order is 3, 2, 1, 5, 4, and the last one ends 5 short
    // of the width: 209 + 5 = 214.
    const std::map<std::uint32_t, RECT> builtIn{
        {1, {109, 5, 139, 35}}, {2, {74, 5, 104, 35}}, {3, {5, 5, 35, 35}}, {4, {179, 5, 209, 35}}, {5, {144, 5, 174, 35}}};
    EXPECT_EQ(toolbar->Buttons(), builtIn);
    // Without a grid window it waits off the left edge.
    toolbar->Place();
    // The width plus 10 puts the right edge at -10, so the toolbar lies wholly to the left of x 0.
    EXPECT_EQ(toolbar->Position().x, -214 - 10);
    EXPECT_EQ(toolbar->Position().y, 13);
}

TEST_F(DPSCToolBarTest, ANewToolbarClosesTheOldWindowAndTheWindowThreadGoesOn)
{
    Open(1);
    HWND old = toolbar_->Window();
    ASSERT_NE(old, nullptr);
    toolbar_ = DPSCToolBar::CreateToolbar(plugin_, &product_);
    EXPECT_EQ(DPSCToolBar::Get(), toolbar_);
    // Making a toolbar makes no window yet; that waits until the editor is opened.
    EXPECT_EQ(toolbar_->Window(), nullptr);
    // The old window is closed on the window thread, so the check has to wait for that thread.
    SyncWindowThread();
    EXPECT_FALSE(Platform::IsWindow(old));

    // The window thread still serves: the next customising makes the new window.
    manager_->CloseGrids(0, false);
    Open(1);
    ASSERT_NE(toolbar_->Window(), nullptr);
    EXPECT_TRUE(Platform::IsWindowVisible(toolbar_->Window()));
}

} // namespace
} // namespace Lumira
