/*
 * Checks which messages a sender of lower integrity can get to a window. SetUp creates the window
 * and allows three registered messages on it; the tests then post or send inside a
 * ScopedSenderIntegrity block and compare the result, the last error and what the window recorded.
 * Messages from a sender of the window's own integrity pass whatever the filter holds. The window
 * must exist before its filter is changed, because the allowances belong to that window.
 */
#include "DesktopTestSupport.h"

#include "Platform/core/LastError.h"
#include "Platform/desktop/DesktopErrors.h"
#include "Platform/desktop/MessageFilter.h"
#include "Platform/desktop/OperationLog.h"
#include "Platform/desktop/RegisteredMessages.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

using namespace Platform;
using namespace DesktopTests;

namespace {

// The main window lets its three registered messages through, and asks for
// WM_COMMAND as well, as the program's start-up does.
class MessageFilterTest : public DesktopTest {
protected:
    void SetUp() override
    {
        ASSERT_NE(RegisterClassWith("FilterClass"), 0);
        main_ = CreateTestWindow("FilterClass");
        hotkey_ = RegisterWindowMessage("VRTNHotkey");
        colorSpace_ = RegisterWindowMessage("TintaraColorSpace");
        setColorSpace_ = RegisterWindowMessage("SetTintaraColorSpace");
        // Registered like the others but left out of the loop below, to show that registering a
        // message does not allow it.
        notAllowed_ = RegisterWindowMessage("SomeoneElsesMessage");
        for (UINT message : {colorSpace_, setColorSpace_, hotkey_}) {
            ASSERT_TRUE(ChangeWindowMessageFilterEx(main_, message, MSGFLT_ALLOW, nullptr));
        }
        // Cleared first, so that the error saved below comes from this call. Result and error are
        // kept in fields because later calls may replace the last error.
        SetLastError(0);
        commandAllowed_ = ChangeWindowMessageFilterEx(main_, WM_COMMAND, MSGFLT_ALLOW, nullptr);
        commandError_ = GetLastError();
    }

    // Empties the calling thread's queue into the window procedures, then looks in the record. A
    // message received earlier in the same test counts too, so a repeated number would give true
    // even if its latest post was blocked.
    bool Delivered(UINT message)
    {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessage(&msg);
        }
        return !ReceivedOf(message).empty();
    }

    HWND main_ = nullptr;
    UINT hotkey_ = 0;
    UINT colorSpace_ = 0;
    UINT setColorSpace_ = 0;
    UINT notAllowed_ = 0;
    // Starts as TRUE, so that a SetUp that stops early cannot pass for the expected refusal.
    BOOL commandAllowed_ = TRUE;
    DWORD commandError_ = 0;
};

} // namespace

TEST_F(MessageFilterTest, WmCommandCannotBeLetThrough)
{
    EXPECT_FALSE(commandAllowed_);
    EXPECT_EQ(commandError_, ERROR_ACCESS_DENIED);
}

TEST_F(MessageFilterTest, LowerIntegritySendersReachTheWindowOnlyWithAllowedRegisteredMessages)
{
    struct Case {
        const char* what;
        UINT message;
        bool passes;
    };
    const Case cases[] = {
        {"WM_COMMAND", WM_COMMAND, false},
        {"VRTNHotkey", hotkey_, true},
        {"TintaraColorSpace", colorSpace_, true},
        {"SetTintaraColorSpace", setColorSpace_, true},
        {"registered, not allowed", notAllowed_, false},
        {"private message", WM_USER + 1, false},
    };
    for (const Case& c : cases) {
        BOOL posted;
        DWORD error;
        {
            // Only the post runs as a low sender. Its error is read before the scope ends, so that
            // nothing done afterwards can replace it.
            ScopedSenderIntegrity low(IntegrityLevel::Low);
            SetLastError(0);
            posted = PostMessage(main_, c.message, 3251, 0);
            error = GetLastError();
        }
        EXPECT_EQ(posted != FALSE, c.passes) << c.what;
        EXPECT_EQ(Delivered(c.message), c.passes) << c.what;
        if (!c.passes) {
            EXPECT_EQ(error, ERROR_ACCESS_DENIED) << c.what;
            // Delivered has run since the post, and the refusal must still be the latest entry in
            // the log.
            auto log = DesktopOperations();
            ASSERT_FALSE(log.empty());
            EXPECT_EQ(log.back().operation, "PostMessage");
            EXPECT_EQ(log.back().text, "blocked by the message filter") << c.what;
        }
    }
}

TEST_F(MessageFilterTest, SendsAndThreadMessagesAreFilteredToo)
{
    ScopedSenderIntegrity low(IntegrityLevel::Low);
    SetLastError(0);
    // Zero could also be a window's own answer, so the last error and the empty record confirm
    // that the procedure never ran.
    EXPECT_EQ(SendMessage(main_, WM_COMMAND, 3251, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(ReceivedOf(WM_COMMAND).empty());
    // The sender is still low here: an allowed message goes through by the same path that blocked
    // WM_COMMAND.
    SendMessage(main_, hotkey_, 0, 0);
    EXPECT_EQ(ReceivedOf(hotkey_).size(), 1u);
    SetLastError(0);
    EXPECT_FALSE(PostThreadMessage(GetCurrentThreadId(), WM_COMMAND, 3251, 0));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(MessageFilterTest, SendersOfTheWindowsIntegrityAreNotFiltered)
{
    // With no integrity scope open, the two messages that the low sender could not post both
    // arrive.
    EXPECT_TRUE(PostMessage(main_, WM_COMMAND, 3251, 0));
    EXPECT_TRUE(PostMessage(main_, notAllowed_, 0, 0));
    EXPECT_TRUE(Delivered(WM_COMMAND));
    EXPECT_TRUE(Delivered(notAllowed_));
}

TEST_F(MessageFilterTest, ResetAndDisallowTakeMessagesBackOut)
{
    CHANGEFILTERSTRUCT info;
    // SetUp has already allowed this message, so the call succeeds and the status reports that
    // nothing changed.
    EXPECT_TRUE(ChangeWindowMessageFilterEx(main_, hotkey_, MSGFLT_ALLOW, &info));
    EXPECT_EQ(info.ExtStatus, MSGFLTINFO_ALREADYALLOWED_FORWND);
    // The first disallow removes an existing allowance and reports NONE; the second finds none
    // left and reports that it was already disallowed.
    EXPECT_TRUE(ChangeWindowMessageFilterEx(main_, colorSpace_, MSGFLT_DISALLOW, &info));
    EXPECT_EQ(info.ExtStatus, MSGFLTINFO_NONE);
    EXPECT_TRUE(ChangeWindowMessageFilterEx(main_, colorSpace_, MSGFLT_DISALLOW, &info));
    EXPECT_EQ(info.ExtStatus, MSGFLTINFO_ALREADYDISALLOWED_FORWND);
    {
        ScopedSenderIntegrity low(IntegrityLevel::Low);
        EXPECT_FALSE(PostMessage(main_, colorSpace_, 0, 0));
        EXPECT_TRUE(PostMessage(main_, hotkey_, 0, 0));
    }
    // A reset works on the window's whole filter, not on one message, so 0 is passed and the
    // allowance for hotkey_ is gone afterwards.
    EXPECT_TRUE(ChangeWindowMessageFilterEx(main_, 0, MSGFLT_RESET, nullptr));
    ScopedSenderIntegrity low(IntegrityLevel::Low);
    EXPECT_FALSE(PostMessage(main_, hotkey_, 0, 0));
}

TEST_F(MessageFilterTest, BadArgumentsAreRefused)
{
    HWND gone = CreateTestWindow("FilterClass");
    // The handle is kept after the window is destroyed, which gives a value that was valid once
    // rather than null.
    DestroyWindow(gone);
    CHANGEFILTERSTRUCT badSize;
    badSize.cbSize = 4;
    struct Case {
        const char* what;
        HWND hwnd;
        UINT message;
        DWORD action;
        CHANGEFILTERSTRUCT* info;
        DWORD error;
    };
    // Each row has one fault and is otherwise acceptable, so the error can be traced to that
    // fault. 0xFFF0 lies in the range of registered messages, 0xC000 to 0xFFFF, but no name was
    // registered for it here; it is denied rather than called an invalid parameter.
    const Case cases[] = {
        {"window gone", gone, hotkey_, MSGFLT_ALLOW, nullptr, ERROR_INVALID_WINDOW_HANDLE},
        {"unknown action", main_, hotkey_, 3, nullptr, ERROR_INVALID_PARAMETER},
        {"bad size", main_, hotkey_, MSGFLT_ALLOW, &badSize, ERROR_INVALID_PARAMETER},
        {"unregistered number in the registered range", main_, 0xFFF0, MSGFLT_ALLOW, nullptr, ERROR_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_FALSE(ChangeWindowMessageFilterEx(c.hwnd, c.message, c.action, c.info)) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
}
