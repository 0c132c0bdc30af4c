/*
 * Drives the message popup on the simulated desktop and checks what can be observed of it: its
 * window, lines, rectangle, visibility and painted pixels. Most tests go through Show, which
 * places the cursor before calling ShowMessage, because the popup's position is derived from the
 * cursor. Tests of the timeout move the test clock with Advance and then call Pump, since the
 * timer message has to be dispatched before the popup can react. The last test covers the separate
 * tool tip control.
 */
#include "Vistrel/partition/tests/PartitionDesktopFixture.h"
#include "Vistrel/partition/windows/PartitionMessagePopup.h"
#include "Vistrel/partition/windows/ToolTipControl.h"

#include "Vistrel/core/product/App.h"
#include "Vistrel/core/shell/ExecutableStrings.h"
#include "Vistrel/plugins/testing/MachineDisplays.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"

#include "Platform/desktop/Menus.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/ToolTips.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowMessages.h"
#include "Platform/gdiplus/WindowPainting.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Lumira {
namespace {

namespace Popup = MessagePopup;

class Product : public Testing::PluginTestProduct {};

// The application with the displays plug-in of the two-monitor machine; the
// popup itself needs nothing else.
class PopupTest : public PartitionTests::PartitionDesktopTest {
protected:
    PopupTest()
    {
        // The callback sets the product's pointer back to the App and registers the displays
        // plug-in before handing the product over, so both are in place when Init runs.
        app_ = std::make_unique<App>([](App& app) {
            auto product = std::make_unique<Product>();
            product->app = &app;
            product->Register(PluginIds::Displays, Testing::MakePluginFactory([](IProduct* owner) {
                                  return new Testing::MachineDisplaysPlugin(owner);
                              }));
            return product;
        });
        app_->Init();
    }
    // Exit runs in the destructor body, ahead of the member's destruction and of the base
    // fixture's teardown, so the App shuts down while the fixture still exists.
    ~PopupTest() override { app_->Exit(); }

    // Dispatches what is queued for the windows of this thread and returns once the queue is
    // empty. It does not wait, so a timer that is not yet due is not delivered.
    static void Pump()
    {
        MSG message;
        while (Platform::PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
            Platform::DispatchMessage(&message);
        }
    }

    static RECT PopupRect()
    {
        RECT rect{};
        EXPECT_TRUE(Platform::GetWindowRect(Popup::Window(), &rect));
        return rect;
    }

    // A failed ASSERT leaves only this helper, so the calling test goes on without a new message.
    // A screen of 0 keeps the cursor where it was put; a screen number moves it again.
    static void Show(const char* text, HWND owner = nullptr, POINT cursor = {500, 400}, std::uint32_t screen = 0)
    {
        ASSERT_TRUE(Platform::SetCursorPos(cursor.x, cursor.y));
        Popup::ShowMessage(owner, "DP_tooltip_title_leftclick", text, screen);
    }

    // Only moves the clock. Call Pump afterwards to have a timer that became due take effect.
    void Advance(int ms) { TestClock().Advance(Platform::Milliseconds(ms)); }

    std::unique_ptr<App> app_;
};

// The rest of the text is searched for a real newline first, and for %0A only when none is left.
// "a\nb%0Ac" is cut at the newline, then "b%0Ac" has only the encoded one, giving a, b, c. In
// "a%0Ab\nc" the newline lies ahead, so the first line keeps its %0A.
TEST_F(PopupTest, TextsSplitAtNewlinesFirstThenAtEncodedOnes)
{
    const std::string twelve = "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12";
    // A line holds at most 299 UTF-16 units, and the excess is cut off, not wrapped. With 298
    // units before it, a surrogate pair would take units 299 and 300, so the pair and everything
    // after it go.
    const std::string long400(400, 'x');
    // A pair of UTF-16 units straddling the limit goes whole.
    const std::string straddling = std::string(298, 'x') + "\xF0\x9F\x98\x80" + "yy";
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"newline, then encoded", "a\nb%0Ac", {"a", "b", "c"}},
        {"a newline ahead wins", "a%0Ab\nc", {"a%0Ab", "c"}},
        {"twelve lines", twelve, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
        {"trailing newline", "a\nb\n", {"a", "b"}},
        {"empty line kept", "a\n\nb", {"a", "", "b"}},
        {"no separator", "one line", {"one line"}},
        {"empty", "", {}},
        {"400 characters", long400, {std::string(299, 'x')}},
        {"surrogate at the limit", straddling, {std::string(298, 'x')}},
    };
    // The same popup serves all cases, so each result also shows that the previous case's lines
    // were replaced.
    for (const Case& c : cases) {
        Show(c.text.c_str());
        EXPECT_EQ(Popup::Lines(), c.lines) << c.name;
    }
    // The string table's editing hint gives its three lines, the warning one.
    Show(ExecutableStrings().at(186).c_str());
    EXPECT_EQ(Popup::Lines(), (std::vector<std::string>{"First left click creates a horizontal boundary line",
                                                        "Second left rotates to vertical boundary line",
                                                        "Third left click deletes the boundary line."}));
    Show(ExecutableStrings().at(185).c_str());
    EXPECT_EQ(Popup::Lines(), std::vector<std::string>{"The Layout is too small."});
}

// Null differs from an empty string: the call returns without creating a window. The check also
// relies on no popup being left over from an earlier test.
TEST_F(PopupTest, ANullTextMakesNoWindow)
{
    Popup::ShowMessage(nullptr, "title", nullptr, 0);
    EXPECT_EQ(Popup::Window(), nullptr);
}

TEST_F(PopupTest, ThePopupIsMadeOnceWithTheFirstTitle)
{
    Popup::ShowMessage(nullptr, "DP_tooltip_title_leftclick", "a", 0);
    HWND window = Popup::Window();
    ASSERT_NE(window, nullptr);
    Popup::ShowMessage(nullptr, "DP_tooltip_title_smalllayout", "b", 0);
    // The second message reuses the window, and its different title is ignored: the caption stays
    // that of the first call.
    EXPECT_EQ(Popup::Window(), window);
    EXPECT_EQ(Platform::GetClassName(window), "DP_MSG_WND_CLASS");
    EXPECT_EQ(Platform::GetWindowText(window), "DP_tooltip_title_leftclick");
    // Masked before comparing, so both bits must be set while other style bits may vary.
    EXPECT_EQ(Platform::GetWindowLongPtr(window, GWL_EXSTYLE) & (WS_EX_TOPMOST | WS_EX_TOOLWINDOW),
              WS_EX_TOPMOST | WS_EX_TOOLWINDOW);
    // WS_POPUP is the highest of the 32 style bits, so the signed result is narrowed to DWORD to
    // keep the comparison unsigned.
    EXPECT_EQ(static_cast<DWORD>(Platform::GetWindowLongPtr(window, GWL_STYLE)) & (WS_POPUP | WS_BORDER),
              WS_POPUP | WS_BORDER);
    EXPECT_TRUE(Platform::IsWindowVisible(window));
}

TEST_F(PopupTest, APopupThatIsGoneIsMadeAgain)
{
    Show("a");
    HWND first = Popup::Window();
    // Destroyed behind the popup's back: the next message must notice that the remembered handle
    // is dead instead of showing it.
    ASSERT_TRUE(Platform::DestroyWindow(first));
    Show("b");
    ASSERT_NE(Popup::Window(), nullptr);
    EXPECT_NE(Popup::Window(), first);
    EXPECT_TRUE(Platform::IsWindowVisible(Popup::Window()));
}

TEST_F(PopupTest, ThePopupStandsBelowRightOfTheCursorSizedByItsLines)
{
    Show("one line");
    const RECT one = PopupRect();
    // The popup starts 10 pixels right of and below the cursor, here {500, 400}.
    EXPECT_EQ(one.left, 510);
    EXPECT_EQ(one.top, 410);
    // Taken from the measured window, so the test does not depend on the font. A popup of n lines
    // is n line heights plus a margin above and below.
    const int lineHeight = (one.bottom - one.top) - 2 * Popup::Margin;
    EXPECT_GT(lineHeight, 0);

    Show("one line\nb\nc");
    const RECT three = PopupRect();
    EXPECT_EQ(three.bottom - three.top, 3 * lineHeight + 2 * Popup::Margin);
    // As wide as the widest line, which comes first here.
    EXPECT_EQ(three.right - three.left, one.right - one.left);
    Show("one line and a longer one\nb");
    EXPECT_GT(PopupRect().right - PopupRect().left, one.right - one.left);
}

TEST_F(PopupTest, NearTheOwnersEdgesThePopupOpensLeftOfOrAboveTheCursor)
{
    // Notepad spans {100, 100, 900, 700}.
    Show("some help text", notepad_, {880, 300});
    RECT rect = PopupRect();
    // Starting at 890 the popup would cross the owner's right edge at 900, so it flips: its right
    // side lies 10 pixels left of the cursor, 880 - 10. The vertical placement is unaffected.
    EXPECT_EQ(rect.right, 870);
    EXPECT_EQ(rect.top, 310);

    Show("some help text", notepad_, {400, 690});
    rect = PopupRect();
    EXPECT_EQ(rect.left, 410);
    // The same rule on the other axis: starting at 700 would pass the owner's bottom edge, so the
    // bottom side goes to 690 - 10.
    EXPECT_EQ(rect.bottom, 680);

    // With room on both sides, or without an owner, it stays below right.
    Show("some help text", notepad_, {400, 300});
    EXPECT_EQ(PopupRect().left, 410);
    Show("some help text", nullptr, {880, 690});
    // Without an owner the same sort of cursor position causes no flip, as Notepad's edges no
    // longer count.
    EXPECT_EQ(PopupRect().left, 890);
    EXPECT_EQ(PopupRect().top, 700);
}

TEST_F(PopupTest, AScreenNumberCentresTheCursorOnItsWorkAreaFirst)
{
    Show("hint", nullptr, {5, 5}, 2);
    POINT cursor{};
    ASSERT_TRUE(Platform::GetCursorPos(&cursor));
    // The cursor really is moved, away from {5, 5}, to the middle of {1920, 0, 3840, 1080}: (1920
    // + 3840) / 2 = 2880 and 1080 / 2 = 540. The popup then takes its usual offset from there.
    EXPECT_EQ(cursor.x, 2880);
    EXPECT_EQ(cursor.y, 540);
    EXPECT_EQ(PopupRect().left, 2890);
    // Screen 1's work area stops above the taskbar.
    Show("hint", nullptr, {5, 5}, 1);
    ASSERT_TRUE(Platform::GetCursorPos(&cursor));
    // Half of the work area's 1040; the full monitor height would give 540.
    EXPECT_EQ(cursor.y, 520);
}

TEST_F(PopupTest, ThePopupHidesAfterTenSecondsAndASecondMessageRestartsThem)
{
    Show("first");
    Pump();
    // One millisecond short of the limit, so the two steps pin the timeout to exactly 10000.
    Advance(9999);
    Pump();
    EXPECT_TRUE(Platform::IsWindowVisible(Popup::Window()));
    Advance(1);
    Pump();
    EXPECT_FALSE(Platform::IsWindowVisible(Popup::Window()));

    Show("first");
    Advance(6000);
    Pump();
    // Sent 6000 ms into the first message's time. After 6000 more, the first timeout would have
    // passed, but the second message is only 6000 old. The last 4000 bring it to 10000 and hide
    // it.
    Show("second");
    EXPECT_EQ(Popup::Lines(), std::vector<std::string>{"second"});
    Advance(6000);
    Pump();
    EXPECT_TRUE(Platform::IsWindowVisible(Popup::Window()));
    Advance(4000);
    Pump();
    EXPECT_FALSE(Platform::IsWindowVisible(Popup::Window()));
}

TEST_F(PopupTest, AClickHidesThePopupAndOtherTimersChangeNothing)
{
    Show("hint");
    HWND window = Popup::Window();
    // A timer id that is not the popup's own: the message is answered with 0 and the popup stays.
    EXPECT_EQ(Platform::SendMessage(window, WM_TIMER, 2, 0), 0);
    EXPECT_TRUE(Platform::IsWindowVisible(window));
    EXPECT_EQ(Platform::SendMessage(window, WM_LBUTTONDOWN, 0, 0), 0);
    EXPECT_FALSE(Platform::IsWindowVisible(window));
    // Its timer went with the click: nothing shows it again.
    Advance(10000);
    Pump();
    EXPECT_FALSE(Platform::IsWindowVisible(window));
}

TEST_F(PopupTest, HideAndClearLeaveTheWindowForTheNextMessage)
{
    Show("hint");
    HWND window = Popup::Window();
    // Clearing and hiding are separate calls and neither destroys the window, so the next message
    // shows the same handle again.
    Popup::ClearText();
    Popup::Hide();
    EXPECT_TRUE(Popup::Lines().empty());
    EXPECT_FALSE(Platform::IsWindowVisible(window));
    Show("next");
    EXPECT_EQ(Popup::Window(), window);
    EXPECT_TRUE(Platform::IsWindowVisible(window));
}

TEST_F(PopupTest, ThePopupPaintsItsLinesOnTheLightBackground)
{
    Show("Wide text here\nW");
    // Lets the pending paint message run, as the surface is read straight afterwards.
    Pump();
    const auto surface = Platform::CopyWindowSurface(Popup::Window());
    ASSERT_TRUE(surface);
    const RECT rect = PopupRect();
    ASSERT_EQ(surface->width, rect.right - rect.left);
    ASSERT_EQ(surface->height, rect.bottom - rect.top);
    // The surface is stored row by row; the mask drops the alpha byte so that only the colour is
    // compared.
    auto pixel = [&](int x, int y) { return surface->argb[static_cast<std::size_t>(y * surface->width + x)] & 0xFFFFFF; };
    // The margin keeps the background colour.
    EXPECT_EQ(pixel(3, 3), 0xE3E3E3u);
    EXPECT_EQ(pixel(surface->width - 3, surface->height - 3), 0xE3E3E3u);
    // Both lines have dark text pixels.
    const int lineHeight = (surface->height - 2 * Popup::Margin) / 2;
    for (int line = 0; line < 2; ++line) {
        int dark = 0;
        for (int y = Popup::Margin + line * lineHeight; y < Popup::Margin + (line + 1) * lineHeight; ++y) {
            for (int x = Popup::Margin; x < surface->width - Popup::Margin; ++x) {
                // Only the lowest byte, blue, is tested. The background's is 0xE3, far above 0x40,
                // so plain background is not counted.
                dark += (pixel(x, y) & 0xFF) < 0x40 ? 1 : 0;
            }
        }
        // The second line is a single W, so the bar is set low enough for one glyph.
        EXPECT_GT(dark, 10) << "line " << line;
    }
}

TEST_F(PopupTest, TheToolTipControlIsATopmostTipOfItsOwner)
{
    HWND owner = Popup::CreateMessageWindow("owner");
    ASSERT_NE(owner, nullptr);
    HWND tip = nullptr;
    {
        // The inner scope ends the control's life before the last check. The handle is copied out
        // so that the test can see the destructor destroyed the tip.
        ToolTipControl control(owner, nullptr);
        tip = control.Window();
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(control.Owner(), owner);
        EXPECT_EQ(Platform::GetClassName(tip), "tooltips_class32");
        // For a popup-style window GetParent returns the owner.
        EXPECT_EQ(Platform::GetParent(tip), owner);
        EXPECT_NE(Platform::GetWindowLongPtr(tip, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
        EXPECT_EQ(static_cast<DWORD>(Platform::GetWindowLongPtr(tip, GWL_STYLE)) &
                      (WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP),
                  WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP);
        // Creating the control registers no tool with the tip.
        EXPECT_TRUE(Platform::ToolTipTools(tip).empty());
    }
    EXPECT_FALSE(Platform::IsWindow(tip));
}

} // namespace
} // namespace Lumira
