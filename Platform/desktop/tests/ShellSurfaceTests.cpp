/*
 * Exercises tray icons, popup menus and window event hooks, using one small hidden window as the
 * owner. Menu choices are scripted instead of clicked, and what would appear on screen is recorded
 * for the test to read back. Choices and events travel through the message queue, so the tests
 * pump messages to see them arrive. Icons, menus and hooks are kept outside the fixture, which
 * resets them after each test.
 */
#include "Platform/core/Text.h"
#include "Platform/desktop/Menus.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/NotifyIcons.h"
#include "Platform/desktop/WinEventHooks.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

namespace Platform {
namespace {

LRESULT Plain(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class ShellSurfaceTest : public Testing::PlatformTest {
protected:
    ShellSurfaceTest()
    {
        WNDCLASSEX windowClass;
        windowClass.lpfnWndProc = &Plain;
        windowClass.lpszClassName = "Surface";
        EXPECT_TRUE(RegisterClassEx(windowClass));
        window_ = CreateWindowEx(0, "Surface", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    }
    ~ShellSurfaceTest() override
    {
        // The window goes first, then the recorded state that would otherwise carry over into the
        // next test.
        DestroyWindow(window_);
        ResetNotifyIconsForTest();
        ResetMenusForTest();
        ResetWinEventHooksForTest();
    }
    HWND window_ = nullptr;
};

TEST_F(ShellSurfaceTest, AnIconMustBeAddedBeforeItChangesAndOnlyOnce)
{
    NOTIFYICONDATAW data;
    data.hWnd = window_;
    data.uID = 128;
    data.uFlags = NIF_INFO;
    data.szInfo = u"text";
    EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, data));
    EXPECT_TRUE(Shell_NotifyIconW(NIM_ADD, data));
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, data));
    // An icon is known by its window and id together, so 129 on the same window has not been
    // added.
    data.uID = 129;
    EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, data));
    data.uID = 128;
    EXPECT_TRUE(Shell_NotifyIconW(NIM_MODIFY, data));
    // The refused calls left no balloon behind. One is expected although the accepted add carried
    // the same text as the accepted change.
    ASSERT_EQ(Balloons().size(), 1u);
    EXPECT_EQ(Balloons()[0].text, "text");
    EXPECT_TRUE(Shell_NotifyIconW(NIM_DELETE, data));
    EXPECT_FALSE(Shell_NotifyIconW(NIM_DELETE, data));
    // This handle belongs to no window, and an icon needs a real one to be added.
    data.hWnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x1234));
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, data));
}

TEST_F(ShellSurfaceTest, AShownMenuIsRecordedAndTheScriptedChoicePosted)
{
    HMENU menu = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    ASSERT_TRUE(AppendMenu(sub, MF_STRING | MF_CHECKED, 1027, "Default"));
    // With MF_POPUP the id argument carries the handle of the submenu.
    ASSERT_TRUE(AppendMenu(menu, MF_POPUP | MF_GRAYED, reinterpret_cast<UINT_PTR>(sub), "Display Mode"));
    // A separator has no text, so the string passed here must be gone from the recorded menu.
    ASSERT_TRUE(AppendMenu(menu, MF_SEPARATOR, 0, "ignored"));
    ASSERT_TRUE(AppendMenu(menu, MF_STRING, 3247, "Exit"));
    // The scripted choice stays in force for later menus: the second TrackPopupMenuEx below
    // returns it again.
    ScriptMenuChoice(3247u);
    ASSERT_TRUE(TrackPopupMenuEx(menu, TPM_RIGHTBUTTON, 30, 40, window_));
    const ShownMenuPlace place = LastShownMenuPlace();
    EXPECT_EQ(place.flags, TPM_RIGHTBUTTON);
    EXPECT_EQ(place.at.x, 30);
    EXPECT_EQ(place.at.y, 40);
    EXPECT_EQ(place.owner, window_);
    const auto shown = LastShownMenu();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].subItems[0].text, "Default");
    EXPECT_EQ(shown[1].text, "");
    MSG message;
    // Without TPM_RETURNCMD the choice is posted to the owner, with the item's id in wParam. With
    // that flag, the call returns the id itself.
    ASSERT_TRUE(PeekMessage(&message, window_, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.wParam, 3247u);
    EXPECT_EQ(TrackPopupMenuEx(menu, TPM_RETURNCMD, 0, 0, window_), 3247);
    EXPECT_TRUE(DestroyMenu(menu));
    // Destroying a menu also destroys the submenus attached to it.
    EXPECT_FALSE(IsMenu(sub));
}

TEST_F(ShellSurfaceTest, AChoiceThatCannotReachItsOwnerFailsTheMenu)
{
    HMENU menu = CreatePopupMenu();
    ASSERT_TRUE(AppendMenu(menu, MF_STRING, 3247, "Exit"));
    HWND gone = CreateWindowEx(0, "Surface", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(gone);
    // The handle was valid once and is now stale, so posting a choice to it must fail, and the
    // menu call with it.
    DestroyWindow(gone);
    ScriptMenuChoice(3247u);
    EXPECT_FALSE(TrackPopupMenuEx(menu, TPM_RIGHTBUTTON, 0, 0, gone));
    ScriptMenuChoice(std::nullopt);
    EXPECT_TRUE(TrackPopupMenuEx(menu, TPM_RIGHTBUTTON, 0, 0, gone)) << "nothing chosen, nothing to post";
    DestroyMenu(menu);
}


// The hook callback has no argument for test data, so the count is a global that the test sets
// back to 0.
int g_events = 0;
void CountEvent(HWINEVENTHOOK, DWORD, HWND, LONG, LONG, DWORD, DWORD) { ++g_events; }

TEST_F(ShellSurfaceTest, EventsReachTheInstallingThreadWhenItDispatchesAndNeverAfterUnhooking)
{
    g_events = 0;
    // The lowest and highest event are the same, so the hook takes foreground changes and ignores
    // EVENT_OBJECT_CREATE.
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr, &CountEvent, 0, 0,
                                         WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
    ASSERT_NE(hook, nullptr);
    RaiseWinEvent(EVENT_SYSTEM_FOREGROUND, window_, 0, 0, 0, 0, false);
    RaiseWinEvent(EVENT_OBJECT_CREATE, window_, 0, 0, 0, 0, false);
    EXPECT_EQ(g_events, 0); // out of context: only through the message loop
    MSG message;
    // No window filter: the loop empties the thread's whole queue, whichever window a message is
    // for.
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessage(&message);
    }
    EXPECT_EQ(g_events, 1);
    // This event is raised while the hook is still set but not yet dispatched. Unhooking must
    // cancel it, so the count stays at 1 after the next loop.
    RaiseWinEvent(EVENT_SYSTEM_FOREGROUND, window_, 0, 0, 0, 0, false);
    EXPECT_TRUE(UnhookWinEvent(hook));
    EXPECT_FALSE(UnhookWinEvent(hook));
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessage(&message);
    }
    EXPECT_EQ(g_events, 1);
}

TEST_F(ShellSurfaceTest, OnlyTheLatestBalloonsAreKept)
{
    NOTIFYICONDATAW data;
    data.hWnd = window_;
    data.uID = 1;
    // The icon is added before NIF_INFO is set, so the balloons come from the loop alone.
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, data));
    data.uFlags = NIF_INFO;
    // Three more balloons than fit: n0, n1 and n2 drop out and n3 becomes the oldest.
    for (std::size_t n = 0; n < MaxRecordedBalloons + 3; ++n) {
        data.szInfo = u"n" + Utf8ToUtf16(std::to_string(n));
        ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, data));
    }
    const auto balloons = Balloons();
    ASSERT_EQ(balloons.size(), MaxRecordedBalloons);
    EXPECT_EQ(balloons.front().text, "n3");
    EXPECT_EQ(balloons.back().text, "n" + std::to_string(MaxRecordedBalloons + 2));
}

} // namespace
} // namespace Platform
