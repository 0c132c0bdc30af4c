/*
 * Checks that a DwmThumbnail holds at most one registered thumbnail at a time, and what happens to
 * it when the source, rectangle or destination changes. The fixture creates a host window and
 * makes it the destination. Tests then call Show and read Platform::RegisteredThumbnails() back to
 * see the source, destination and properties that arrived. Checks on that list's size count
 * whatever is registered, so they rely on no other thumbnail being alive. The last test goes
 * through DPThumbnail, whose window and thumbnail are created and destroyed together.
 */
#include "Vistrel/partition/windows/DwmThumbnail.h"

#include "Vistrel/partition/tests/PartitionDesktopFixture.h"
#include "Vistrel/partition/windows/DPThumbnail.h"

#include "Platform/desktop/DwmThumbnails.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"

#include <gtest/gtest.h>

namespace Lumira {

// The definition is in GeometryTests.cpp, outside its unnamed namespace, so a test program with
// this file needs that one too.
void PrintTo(const RECT& r, std::ostream* os);

namespace {

LRESULT Plain(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Platform::DefWindowProc(window, message, wParam, lParam);
}

class DwmThumbnailTest : public PartitionTests::PartitionDesktopTest {
protected:
    DwmThumbnailTest()
    {
        WNDCLASSEX windowClass;
        windowClass.lpfnWndProc = Plain;
        windowClass.lpszClassName = "ThumbnailTestHost";
        (void)Platform::RegisterClassEx(windowClass);
        host_ = Platform::CreateWindowEx(0, "ThumbnailTestHost", "host", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr,
                                         nullptr, nullptr);
        // ASSERT_ macros return from the function and so cannot be used in a constructor; a null
        // host is recorded as a failure and the test body still runs.
        EXPECT_NE(host_, nullptr);
        thumbnail_.SetDestination(host_);
    }

    HWND host_ = nullptr;
    // Members are destroyed before the base class, so this thumbnail goes while the base fixture
    // still exists.
    DwmThumbnail thumbnail_;
};

TEST_F(DwmThumbnailTest, TheDestinationsOwnWindowIsNotShownAndAnswers1)
{
    const RECT rect{0, 0, 100, 50};
    // 1 is not negative, so as an HRESULT it counts as success; callers have to compare the value
    // to learn that nothing was shown.
    EXPECT_EQ(thumbnail_.Show(host_, &rect), 1);
    EXPECT_TRUE(Platform::RegisteredThumbnails().empty());
    // The rectangle is remembered even though nothing was registered for it.
    EXPECT_EQ(thumbnail_.DestinationRect(), rect);
}

TEST_F(DwmThumbnailTest, TheSameSourceAgainOnlyUpdatesTheRectangle)
{
    const RECT first{0, 0, 100, 50};
    const RECT second{10, 10, 210, 110};
    EXPECT_EQ(thumbnail_.Show(notepad_, &first), S_OK);
    EXPECT_EQ(thumbnail_.Show(notepad_, &second), S_OK);

    const std::vector<Platform::DwmThumbnailRecord> records = Platform::RegisteredThumbnails();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].source, notepad_);
    EXPECT_EQ(records[0].destination, host_);
    // One update for each Show on a single record: the second call reused the registration.
    EXPECT_EQ(records[0].updates, 2);
    // 0x1D is 0x01 + 0x04 + 0x08 + 0x10, the DWM flags for destination rectangle, opacity,
    // visibility and client-area-only. The source rectangle flag, 0x02, stays off.
    EXPECT_EQ(records[0].properties.dwFlags, 0x1Du);
    EXPECT_EQ(records[0].properties.rcDestination, second);
    EXPECT_EQ(records[0].properties.opacity, 255);
    EXPECT_TRUE(records[0].properties.fVisible);
    EXPECT_FALSE(records[0].properties.fSourceClientAreaOnly);
}

TEST_F(DwmThumbnailTest, AnotherSourceReplacesTheRegistrationAndAFailedOneIsTriedAgain)
{
    ASSERT_EQ(thumbnail_.Show(notepad_, nullptr), S_OK);
    ASSERT_EQ(thumbnail_.Show(dialog_, nullptr), S_OK);
    std::vector<Platform::DwmThumbnailRecord> records = Platform::RegisteredThumbnails();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].source, dialog_);

    // A source that closed cannot be registered; the next window can.
    ASSERT_TRUE(Platform::UpdateCurrentDesktop([this](Platform::VirtualDesktop& desktop) {
        std::erase_if(desktop.windows, [this](const auto& w) { return Handle(w.handle) == legacy_; });
    }));
    // The failed Show still gives up the dialog's registration, so the list ends up empty and no
    // old picture remains.
    EXPECT_LT(thumbnail_.Show(legacy_, nullptr), 0);
    EXPECT_EQ(thumbnail_.Thumbnail(), nullptr);
    EXPECT_TRUE(Platform::RegisteredThumbnails().empty());
    EXPECT_EQ(thumbnail_.Show(notepad_, nullptr), S_OK);
    records = Platform::RegisteredThumbnails();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].source, notepad_);
}

TEST_F(DwmThumbnailTest, ANewDestinationTakesTheSourceAlongAndTheDestructorUnregisters)
{
    HWND other = Platform::CreateWindowEx(0, "ThumbnailTestHost", "other", WS_POPUP, 0, 0, 100, 100, nullptr,
                                          nullptr, nullptr, nullptr);
    const RECT rect{0, 0, 40, 30};
    {
        DwmThumbnail moved;
        moved.SetDestination(host_);
        ASSERT_EQ(moved.Show(notepad_, &rect), S_OK);
        // No Show follows: SetDestination alone has to register notepad_ again under the new
        // window, with the rectangle it had.
        moved.SetDestination(other);
        const std::vector<Platform::DwmThumbnailRecord> records = Platform::RegisteredThumbnails();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].destination, other);
        EXPECT_EQ(records[0].source, notepad_);
        EXPECT_EQ(records[0].properties.rcDestination, rect);
    }
    // The inner scope has ended, so the destructor of moved has run; the fixture's own thumbnail_
    // showed nothing in this test.
    EXPECT_TRUE(Platform::RegisteredThumbnails().empty());
}

TEST_F(DwmThumbnailTest, ThePanelsThumbnailGoesWithItsWindow)
{
    ASSERT_TRUE(DPThumbnail::Create());
    HWND window = DPThumbnail::Window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(DPThumbnail::Current()->Show(window, nullptr), 1) << "its own window";
    ASSERT_EQ(DPThumbnail::Current()->ShowClientOf(notepad_), S_OK);
    EXPECT_EQ(Platform::RegisteredThumbnails().size(), 1u);
    // Made once while its window lasts.
    ASSERT_TRUE(DPThumbnail::Create());
    EXPECT_EQ(DPThumbnail::Window(), window);

    // The handle was copied into window earlier because Window() answers null from here on.
    DPThumbnail::Destroy();
    EXPECT_TRUE(Platform::RegisteredThumbnails().empty());
    EXPECT_FALSE(Platform::IsWindow(window));
    EXPECT_EQ(DPThumbnail::Window(), nullptr);
}

} // namespace
} // namespace Lumira
