/*
 * Tests hot keys from registration to the WM_HOTKEY message they post. PressHotKeyForTest plays
 * the key press and returns whether a registration matched it; the message is then taken from the
 * test thread's queue with PeekMessage, without being dispatched. Other tests check who may hold a
 * combination and what frees it: unregistering it or destroying its window.
 */
#include "DesktopTestSupport.h"

#include "Platform/core/LastError.h"
#include "Platform/desktop/DesktopErrors.h"
#include "Platform/desktop/HotKeys.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

using namespace Platform;
using namespace DesktopTests;

namespace {

constexpr UINT KeyV = 'V';

class HotKeyTest : public DesktopTest {
protected:
    // Both windows are created on the test's own thread, which is what allows the tests to
    // register hot keys for them.
    void SetUp() override
    {
        ASSERT_NE(RegisterClassWith("HotKeyClass"), 0);
        main_ = CreateTestWindow("HotKeyClass");
        other_ = CreateTestWindow("HotKeyClass");
    }

    HWND main_ = nullptr;
    HWND other_ = nullptr;
};

} // namespace

TEST_F(HotKeyTest, APressPostsWmHotKeyToTheWindow)
{
    ASSERT_TRUE(RegisterHotKey(main_, 5, MOD_CONTROL | MOD_ALT | MOD_NOREPEAT, KeyV));
    ASSERT_TRUE(PressHotKeyForTest(MOD_CONTROL | MOD_ALT, KeyV));
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, main_);
    EXPECT_EQ(msg.message, WM_HOTKEY);
    EXPECT_EQ(msg.wParam, 5u);
    // The low word holds the modifiers and the high word the key: control (2) and alt (1) with 'V'
    // (0x56) give 0x00560003. MOD_NOREPEAT was part of the registration but is not reported.
    EXPECT_EQ(LOWORD(static_cast<DWORD_PTR>(msg.lParam)), MOD_CONTROL | MOD_ALT);
    EXPECT_EQ(HIWORD(static_cast<DWORD_PTR>(msg.lParam)), KeyV);
    // Modifiers must match in full; control alone does not trigger control and alt.
    EXPECT_FALSE(PressHotKeyForTest(MOD_CONTROL, KeyV));
}

TEST_F(HotKeyTest, ACombinationBelongsToOneRegistration)
{
    ASSERT_TRUE(RegisterHotKey(main_, 1, MOD_CONTROL | MOD_SHIFT, KeyV));
    struct Case {
        const char* what;
        UINT modifiers;
        UINT key;
        bool succeeds;
    };
    const Case cases[] = {
        {"same combination", MOD_CONTROL | MOD_SHIFT, KeyV, false},
        {"same but no repeat", MOD_CONTROL | MOD_SHIFT | MOD_NOREPEAT, KeyV, false},
        {"other key", MOD_CONTROL | MOD_SHIFT, 'W', true},
        {"other modifiers", MOD_CONTROL, KeyV, true},
    };
    // Every attempt gets an id of its own, so a refusal can only come from the combination.
    int id = 10;
    for (const Case& c : cases) {
        // Clears the error left by an earlier row, which could otherwise pass for the one expected
        // here.
        SetLastError(0);
        EXPECT_EQ(RegisterHotKey(other_, id++, c.modifiers, c.key) != FALSE, c.succeeds) << c.what;
        if (!c.succeeds) {
            EXPECT_EQ(GetLastError(), ERROR_HOTKEY_ALREADY_REGISTERED) << c.what;
        }
    }
    SetLastError(0);
    // 0x0100 is not a known modifier, so the call fails for its flags even though the key is free.
    EXPECT_FALSE(RegisterHotKey(other_, 99, 0x0100, 'X'));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
}

TEST_F(HotKeyTest, UnregisteringFreesTheCombination)
{
    ASSERT_TRUE(RegisterHotKey(main_, 1, MOD_WIN, KeyV));
    EXPECT_TRUE(UnregisterHotKey(main_, 1));
    EXPECT_FALSE(PressHotKeyForTest(MOD_WIN, KeyV));
    SetLastError(0);
    EXPECT_FALSE(UnregisterHotKey(main_, 1));
    EXPECT_EQ(GetLastError(), ERROR_HOTKEY_NOT_REGISTERED);
    EXPECT_TRUE(RegisterHotKey(other_, 2, MOD_WIN, KeyV));
}

TEST_F(HotKeyTest, AnIdRegisteredTwiceKeepsBothUntilEachIsUnregistered)
{
    // The second call neither fails nor replaces the first. Unregistering by id removes one
    // registration at a time, oldest first, so 'B' still works after 'A' is gone.
    ASSERT_TRUE(RegisterHotKey(main_, 1, MOD_ALT, 'A'));
    ASSERT_TRUE(RegisterHotKey(main_, 1, MOD_ALT, 'B'));
    EXPECT_TRUE(UnregisterHotKey(main_, 1)); // the older one
    EXPECT_FALSE(PressHotKeyForTest(MOD_ALT, 'A'));
    EXPECT_TRUE(PressHotKeyForTest(MOD_ALT, 'B'));
}

TEST_F(HotKeyTest, OnlyTheWindowsThreadMayRegister)
{
    std::promise<HWND> created;
    std::promise<void> release;
    auto createdFuture = created.get_future();
    // The thread creates the window and then waits, so the window's owner is still running while
    // the test tries to register for it. Without the release further down, join would never
    // return.
    std::thread owner([&created, releaseFuture = release.get_future()]() mutable {
        created.set_value(CreateTestWindow("HotKeyClass"));
        releaseFuture.wait();
    });
    HWND foreign = createdFuture.get();
    SetLastError(0);
    EXPECT_FALSE(RegisterHotKey(foreign, 1, MOD_ALT, KeyV));
    EXPECT_EQ(GetLastError(), ERROR_WINDOW_OF_OTHER_THREAD);
    release.set_value();
    owner.join();
}

TEST_F(HotKeyTest, ADestroyedWindowFreesItsHotKeys)
{
    ASSERT_TRUE(RegisterHotKey(main_, 1, MOD_ALT, KeyV));
    DestroyWindow(main_);
    EXPECT_FALSE(PressHotKeyForTest(MOD_ALT, KeyV));
    // The other window can take the combination at once, with no UnregisterHotKey for the
    // destroyed one.
    EXPECT_TRUE(RegisterHotKey(other_, 1, MOD_ALT, KeyV));
}

TEST_F(HotKeyTest, AThreadHotKeyReachesTheThreadQueue)
{
    ASSERT_TRUE(RegisterHotKey(nullptr, 3, MOD_SHIFT, KeyV));
    ASSERT_TRUE(PressHotKeyForTest(MOD_SHIFT, KeyV));
    MSG msg;
    // A window handle of -1 asks only for messages posted to the thread itself, which is where a
    // hot key registered without a window arrives.
    ASSERT_TRUE(PeekMessage(&msg, reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1)), 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_HOTKEY);
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_TRUE(UnregisterHotKey(nullptr, 3));
}
