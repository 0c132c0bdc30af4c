/*
 * Runs SwallowPageGesture on gestures taken from a window's own message queue, so it gets handles
 * as the platform issues them. Each gesture is injected, removed from the queue as WM_GESTURE, and
 * its lParam handed over. For a readable gesture the result tells who owns the handle afterwards:
 * true means it is already closed, false leaves it open for the receiver to read and close.
 */
#include "Vistrel/ui/PageGestures.h"

#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/TouchInput.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

namespace Lumira {
namespace {

class PageGestureTest : public Platform::Testing::PlatformTest {
protected:
    PageGestureTest()
    {
        WNDCLASSEX windowClass;
        windowClass.lpfnWndProc = &Platform::DefWindowProc;
        windowClass.lpszClassName = "GesturePage";
        static_cast<void>(Platform::RegisterClassEx(windowClass));
        window_ = Platform::CreateWindowEx(0, "GesturePage", "page", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                           nullptr, nullptr);
    }
    ~PageGestureTest() override { Platform::DestroyWindow(window_); }

    // The gesture as the page window's queue delivers it.
    LPARAM Deliver(DWORD id)
    {
        GESTUREINFO info;
        info.dwID = id;
        info.ptsLocation = POINTS{12, 34};
        EXPECT_TRUE(Platform::InjectGesture(window_, info));
        MSG message;
        // Both filter bounds are WM_GESTURE, so no other message can be taken by mistake, and
        // PM_REMOVE leaves nothing behind for the next id in the loop.
        EXPECT_TRUE(Platform::PeekMessage(&message, window_, WM_GESTURE, WM_GESTURE, PM_REMOVE));
        return message.lParam;
    }

    HWND window_ = nullptr;
};

TEST_F(PageGestureTest, ZoomingGesturesAreSwallowedAndOthersReachThePage)
{
    for (const auto& [id, swallowed] : {std::pair{GID_ZOOM, true}, {GID_TWOFINGERTAP, true}, {GID_PRESSANDTAP, true},
                                        {GID_PAN, false}, {GID_ROTATE, false}, {GID_BEGIN, false}}) {
        const LPARAM handle = Deliver(id);
        EXPECT_EQ(SwallowPageGesture(handle), swallowed) << id;
        // A swallowed gesture's handle is closed; a passed one is still the page's to read.
        GESTUREINFO info;
        EXPECT_EQ(Platform::GetGestureInfo(reinterpret_cast<HGESTUREINFO>(handle), &info) != FALSE, !swallowed) << id;
        if (!swallowed) {
            EXPECT_EQ(info.ptsLocation.x, 12);
            Platform::CloseGestureInfoHandle(reinterpret_cast<HGESTUREINFO>(handle));
        }
    }
}

TEST_F(PageGestureTest, AnUnreadableGestureGoesOn)
{
    // Neither value came from an injected gesture, so there is no id to judge by and the message
    // must not be held back.
    EXPECT_FALSE(SwallowPageGesture(0));
    EXPECT_FALSE(SwallowPageGesture(0x4242));
}

} // namespace
} // namespace Lumira
