/*
 * Drives the touch and gesture calls through a real window whose procedure copies what it reads
 * into one global record, which the tests then compare. SetUp clears that record, registers the
 * class and makes the window; a test injects input, pumps the queue so that the procedure runs,
 * and looks at the record. The gesture notice differs: its result comes straight back from the
 * injecting call. Wrong handles, wrong sizes and unregistered windows are tried as well, and their
 * error codes checked.
 */
#include "Platform/desktop/TouchInput.h"

#include "DesktopTestSupport.h"
#include "Platform/core/LastError.h"

#include <gtest/gtest.h>

#include <array>

namespace Platform {
namespace {

using namespace DesktopTests;

// What the window procedure read, for the test to look at.
struct Read {
    WORD count = 0;
    std::array<TOUCHINPUT, 64> inputs;
    BOOL readOk = FALSE;
    GESTUREINFO gesture;
    BOOL gestureOk = FALSE;
    POINTS notified;
};
Read g_read;

// Reads as an editor that trusts wParam would, into a buffer of its own size.
LRESULT TouchProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_TOUCH: {
        g_read.count = LOWORD(wParam);
        // The count in the message is capped at the 64 elements of the buffer, so a count of 1000
        // asks for 64 records. Without the cap the call would be told of more room than there is.
        const UINT asked = std::min<UINT>(g_read.count, static_cast<UINT>(g_read.inputs.size()));
        const auto handle = reinterpret_cast<HTOUCHINPUT>(lParam);
        g_read.readOk = GetTouchInputInfo(handle, asked, g_read.inputs.data(), sizeof(TOUCHINPUT));
        CloseTouchInputHandle(handle);
        return 0;
    }
    case WM_GESTURE: {
        const auto handle = reinterpret_cast<HGESTUREINFO>(lParam);
        g_read.gestureOk = GetGestureInfo(handle, &g_read.gesture);
        CloseGestureInfoHandle(handle);
        return 0;
    }
    case WM_GESTURENOTIFY:
        g_read.notified = reinterpret_cast<const GESTURENOTIFYSTRUCT*>(lParam)->ptsLocation;
        // Not zero, so the test can see that InjectGestureNotify hands back the result of this
        // procedure.
        return 7;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

class TouchInputTest : public DesktopTest {
protected:
    void SetUp() override
    {
        // The record is global and outlives a test, so an old readOk or gestureOk could otherwise
        // pass for a new one.
        g_read = Read{};
        ASSERT_NE(RegisterClassWith("GridWindow", TouchProc), 0);
        window_ = CreateTestWindow("GridWindow", nullptr, WS_POPUP);
    }
    static void Pump()
    {
        MSG msg;
        // The null window takes messages for whichever window of this thread, until the queue is
        // empty. Injected touches and gestures are checked after this has dispatched them.
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessage(&msg);
        }
    }
    static TOUCHINPUT Input(DWORD id, DWORD flags)
    {
        TOUCHINPUT input;
        input.x = 48000;
        input.y = 30000;
        input.dwID = id;
        input.dwFlags = flags;
        return input;
    }

    HWND window_ = nullptr;
};

TEST_F(TouchInputTest, ALyingCountReadsOnlyTheInputsInjected)
{
    ASSERT_TRUE(RegisterTouchWindow(window_, TWF_FINETOUCH));
    ULONG flags = 0;
    EXPECT_TRUE(IsTouchWindow(window_, &flags));
    EXPECT_EQ(flags, TWF_FINETOUCH);

    TOUCHINPUT sentinel;
    sentinel.dwID = 0xDEAD;
    // Marks all 64 elements, so that an element still holding 0xDEAD proves it was not written.
    // With two inputs sent, elements 0 and 1 change and 2 to 63 must not.
    g_read.inputs.fill(sentinel);
    ASSERT_TRUE(InjectTouchInputs(window_, {Input(5, TOUCHEVENTF_DOWN | TOUCHEVENTF_PRIMARY), Input(6, TOUCHEVENTF_MOVE)},
                                  WORD{1000}));
    Pump();
    EXPECT_EQ(g_read.count, 1000) << "the message says 1000";
    EXPECT_TRUE(g_read.readOk);
    EXPECT_EQ(g_read.inputs[0].dwID, 5u);
    EXPECT_EQ(g_read.inputs[0].dwFlags, TOUCHEVENTF_DOWN | TOUCHEVENTF_PRIMARY);
    EXPECT_EQ(g_read.inputs[1].dwID, 6u);
    EXPECT_EQ(g_read.inputs[2].dwID, 0xDEADu) << "nothing past the two inputs was written";
    EXPECT_EQ(g_read.inputs.back().dwID, 0xDEADu);
    EXPECT_EQ(OpenInputHandlesForTest(), 0u) << "the procedure closed it";
}

TEST_F(TouchInputTest, OnlyARegisteredWindowGetsTouchAndClosedHandlesReadNothing)
{
    EXPECT_FALSE(InjectTouchInputs(window_, {Input(1, TOUCHEVENTF_DOWN)}));
    ASSERT_TRUE(RegisterTouchWindow(window_, 0));
    ASSERT_TRUE(UnregisterTouchWindow(window_));
    EXPECT_FALSE(IsTouchWindow(window_, nullptr));
    EXPECT_FALSE(InjectTouchInputs(window_, {Input(1, TOUCHEVENTF_DOWN)}));
    EXPECT_FALSE(UnregisterTouchWindow(window_));

    ASSERT_TRUE(RegisterTouchWindow(window_, 0));
    ASSERT_TRUE(InjectTouchInputs(window_, {Input(1, TOUCHEVENTF_UP)}));
    Pump();
    ASSERT_TRUE(g_read.readOk);
    TOUCHINPUT again;
    // The size is right here, so the refusal comes from the handle. The call after it has a null
    // handle and a size four bytes short, and its error names the parameter: the size is judged
    // first.
    EXPECT_FALSE(GetTouchInputInfo(reinterpret_cast<HTOUCHINPUT>(std::uintptr_t{0x7A000004}), 1, &again,
                                   sizeof(TOUCHINPUT)));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(GetTouchInputInfo(nullptr, 1, &again, sizeof(TOUCHINPUT) - 4));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    ASSERT_TRUE(DestroyWindow(window_));
    EXPECT_FALSE(RegisterTouchWindow(window_, 0));
}

TEST_F(TouchInputTest, GesturesCarryTheirRecordAndTheNoticeItsPoint)
{
    GESTUREINFO zoom;
    zoom.dwID = GID_ZOOM;
    zoom.ptsLocation = POINTS{480, 300};
    zoom.ullArguments = 212;
    ASSERT_TRUE(InjectGesture(window_, zoom));
    Pump();
    ASSERT_TRUE(g_read.gestureOk);
    EXPECT_EQ(g_read.gesture.dwID, GID_ZOOM);
    EXPECT_EQ(g_read.gesture.ullArguments, 212u);
    // The test left hwndTarget unset in the record it sent; the injection fills it in.
    EXPECT_EQ(g_read.gesture.hwndTarget, window_);
    EXPECT_EQ(g_read.gesture.ptsLocation.x, 480);

    // No Pump is needed: the procedure has run by the time this call returns.
    EXPECT_EQ(InjectGestureNotify(window_, POINTS{10, 20}), 7);
    EXPECT_EQ(g_read.notified.y, 20);

    GESTUREINFO wrongSize;
    // Replaces the size that the structure starts with, so the call is refused for its size, with
    // ERROR_INVALID_PARAMETER.
    wrongSize.cbSize = 8;
    EXPECT_FALSE(GetGestureInfo(nullptr, &wrongSize));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

} // namespace
} // namespace Platform
