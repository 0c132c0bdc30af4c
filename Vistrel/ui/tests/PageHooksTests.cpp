/*
 * Checks the page's key filter with a table of messages, and the window hook with real windows
 * whose procedure records what reaches it. The hook is given a dialog, finds the page window below
 * it and puts PageWindowProc in front of that window's own procedure. Injected input then has to
 * be pumped before the record shows what was passed on and what was held back.
 */
#include "Vistrel/ui/PageHooks.h"

#include "Vistrel/core/diagnostics/DebugPrint.h"

#include "Platform/core/DebugOutput.h"
#include "Platform/desktop/GestureConfig.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/TouchInput.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <vector>

namespace Lumira {
namespace {

TEST(PageKeysTest, F5AndControlGoOnKeyDownAndTheBrowserKeysWhateverTheMessage)
{
    // The message matters only for some keys: 116 gives 0 on WM_KEYDOWN but -1 on WM_KEYUP and
    // WM_CHAR, while 187 gives 0 even on WM_KEYUP and 189 on WM_CHAR.
    const struct {
        UINT message;
        WPARAM key;
        int filtered;
    } cases[] = {
        {WM_KEYDOWN, 116, 0},  {WM_KEYUP, 116, -1},   {WM_KEYDOWN, 17, 0},   {WM_KEYUP, 17, -1},
        {WM_CHAR, 116, -1},    {WM_KEYDOWN, 145, 0},  {WM_KEYUP, 187, 0},    {WM_CHAR, 189, 0},
        {WM_KEYDOWN, 166, 0},  {WM_KEYUP, 172, 0},    {WM_KEYDOWN, 165, -1}, {WM_KEYDOWN, 173, -1},
        {WM_KEYDOWN, 251, 0},  {WM_KEYDOWN, 188, -1}, {WM_KEYDOWN, 65, -1},  {WM_KEYDOWN, 13, -1},
        {WM_KEYDOWN, 27, -1},  {WM_KEYDOWN, 107, -1},
    };
    for (const auto& c : cases) {
        MSG message;
        message.message = c.message;
        message.wParam = c.key;
        EXPECT_EQ(FilterPageKey(message), c.filtered) << std::hex << c.message << " " << std::dec << c.key;
    }
    EXPECT_TRUE(IsKeyMessage(WM_KEYDOWN));
    EXPECT_TRUE(IsKeyMessage(WM_CHAR));
    EXPECT_FALSE(IsKeyMessage(WM_TOUCH));
}

// Global because a window procedure has no access to the fixture; tests clear it before the step
// they measure.
std::vector<UINT> g_reached;

LRESULT PageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_reached.push_back(message);
    // 7 is an arbitrary mark: a caller that gets it back knows the hook returned this procedure's
    // own result.
    return message == WM_GESTURENOTIFY ? 7 : Platform::DefWindowProc(hwnd, message, wParam, lParam);
}

// A host dialog whose page window is its child's child.
class PageHookTest : public Platform::Testing::PlatformTest {
protected:
    PageHookTest()
    {
        g_reached.clear();
        WNDCLASSEX windowClass;
        windowClass.lpfnWndProc = &PageProc;
        windowClass.lpszClassName = "HookedPage";
        static_cast<void>(Platform::RegisterClassEx(windowClass));
        dialog_ = Create(nullptr, WS_POPUP);
        browser_ = Create(dialog_, WS_CHILD);
        page_ = Create(browser_, WS_CHILD);
        g_reached.clear(); // their creation
    }
    ~PageHookTest() override
    {
        // Destroying the dialog takes its child windows with it.
        Platform::DestroyWindow(dialog_);
        // The log level outlives the fixture, so a test that raises it must not affect the next.
        SetDebugLogLevel(0);
    }

    static HWND Create(HWND parent, DWORD style)
    {
        return Platform::CreateWindowEx(0, "HookedPage", "page", style, 0, 0, 100, 100, parent, nullptr, nullptr,
                                        nullptr);
    }

    // What the page's own procedure gets of each, as the queue delivers it.
    static void Pump()
    {
        MSG message;
        while (Platform::PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
            Platform::DispatchMessage(&message);
        }
    }

    HWND dialog_ = nullptr;
    HWND browser_ = nullptr;
    HWND page_ = nullptr;
};

TEST_F(PageHookTest, AHookedPageNeverSeesTouchOrZoomingAndWantsEveryGesture)
{
    HookPageWindow(dialog_);
    ASSERT_TRUE(IsPageWindowHooked(dialog_));
    EXPECT_EQ(Platform::GetWindowLongPtr(page_, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&PageWindowProc));
    // The window in between keeps its procedure; only the innermost one is hooked.
    EXPECT_EQ(Platform::GetWindowLongPtr(browser_, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&PageProc));

    // A window gets WM_TOUCH only once registered for touch; without this the missing WM_TOUCH
    // below would prove nothing.
    ASSERT_TRUE(Platform::RegisterTouchWindow(page_, 0));
    TOUCHINPUT touch;
    touch.dwFlags = TOUCHEVENTF_DOWN;
    ASSERT_TRUE(Platform::InjectTouchInputs(page_, {touch}));
    GESTUREINFO pinch;
    pinch.dwID = GID_ZOOM;
    ASSERT_TRUE(Platform::InjectGesture(page_, pinch));
    GESTUREINFO pan;
    pan.dwID = GID_PAN;
    ASSERT_TRUE(Platform::InjectGesture(page_, pan));
    // Level and capture must be in place before Pump(), since the hook logs while messages are
    // dispatched.
    SetDebugLogLevel(DebugLogLevel);
    Platform::DebugCapture capture;
    Pump();
    EXPECT_EQ(g_reached, std::vector<UINT>{WM_GESTURE}) << "only the pan";
    // The zoom (3) is logged although it is swallowed. The pan (4) logs its position before its
    // id, at 0, 0 because no location was set.
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"GID = 3", "[GID_PAN] x = 0, y= 0.", "GID = 4"}));

    g_reached.clear();
    EXPECT_EQ(Platform::InjectGestureNotify(page_, POINTS{5, 5}), 7) << "then passed on";
    EXPECT_EQ(g_reached, std::vector<UINT>{WM_GESTURENOTIFY});
    std::vector<GESTURECONFIG> config;
    ASSERT_TRUE(Platform::GetGestureConfig(page_, config));
    // A single entry with id 0 covers all gestures at once, with nothing blocked.
    ASSERT_EQ(config.size(), 1u);
    EXPECT_EQ(config[0].dwID, 0u);
    EXPECT_EQ(config[0].dwWant, GC_ALLGESTURES);
    EXPECT_EQ(config[0].dwBlock, 0u);
}

TEST_F(PageHookTest, HookedTwiceAndUnhookedOnceThePageHasItsOwnProcedureBack)
{
    HookPageWindow(dialog_);
    // The second call must not record PageWindowProc as the page's own procedure, or unhooking
    // would put the hook back in place of PageProc.
    HookPageWindow(dialog_);
    UnhookPageWindow(dialog_);
    EXPECT_FALSE(IsPageWindowHooked(dialog_));
    EXPECT_EQ(Platform::GetWindowLongPtr(page_, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&PageProc));
    // Not hooked: a second unhook leaves it as it is.
    UnhookPageWindow(dialog_);
    EXPECT_EQ(Platform::GetWindowLongPtr(page_, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&PageProc));

    // A window whose procedure the hook never recorded has nothing to pass on to.
    EXPECT_EQ(PageWindowProc(browser_, WM_USER, 0, 0), 1);
    // The browser window does have PageProc, yet the hook goes by its own record and does not call
    // it.
    EXPECT_TRUE(g_reached.empty());
}

TEST_F(PageHookTest, ADialogWithoutChildrenIsItsOwnPageWindow)
{
    const HWND alone = Create(nullptr, WS_POPUP);
    g_reached.clear();
    HookPageWindow(alone);
    EXPECT_EQ(Platform::GetWindowLongPtr(alone, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&PageWindowProc));
    // SendMessage calls the procedure directly, so no pumping is needed; the 1 comes from the
    // hook, as PageProc is not reached.
    EXPECT_EQ(Platform::SendMessage(alone, WM_TOUCH, 1, 0), 1);
    EXPECT_TRUE(g_reached.empty());
    UnhookPageWindow(alone);
    // The fixture destroys only dialog_ and its children, so this separate window has to go here.
    Platform::DestroyWindow(alone);
}

} // namespace
} // namespace Lumira
