/*
 * Tests the thumbnail calls with a pair of windows, a destination that shows and a source that is
 * shown. The first test follows one handle from registration through a property update and a size
 * query to its removal, and reads the stored state back through ThumbnailRecord. The second covers
 * refused pairs and what happens to a registration when either of its windows is destroyed.
 */
#include "Platform/desktop/DwmThumbnails.h"

#include "DesktopTestSupport.h"
#include "Platform/desktop/OperationLog.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Platform {
namespace {

using namespace DesktopTests;

class DwmThumbnailsTest : public DesktopTest {
protected:
    void SetUp() override
    {
        ASSERT_NE(RegisterClassWith("Thumbnail"), 0);
        destination_ = CreateTestWindow("Thumbnail", nullptr, WS_POPUP);
        // The size given here is the one the source size query must report later.
        source_ = CreateWindowEx(0, "Thumbnail", "Untitled - Notepad", WS_OVERLAPPEDWINDOW, 100, 50, 800, 600, nullptr,
                                 nullptr, nullptr, nullptr);
    }
    HWND destination_ = nullptr;
    HWND source_ = nullptr;
};

TEST_F(DwmThumbnailsTest, ARegisteredThumbnailKeepsItsPropertiesAndTellsItsSourceSize)
{
    HTHUMBNAIL thumbnail = nullptr;
    ASSERT_EQ(DwmRegisterThumbnail(destination_, source_, &thumbnail), S_OK);
    DWM_THUMBNAIL_PROPERTIES properties;
    properties.dwFlags = DWM_TNP_RECTDESTINATION | DWM_TNP_OPACITY | DWM_TNP_VISIBLE | DWM_TNP_SOURCECLIENTAREAONLY;
    properties.rcDestination = RECT{0, 0, 250, 138};
    properties.opacity = 255;
    properties.fVisible = TRUE;
    properties.rcSource = RECT{1, 2, 3, 4}; // not named by the flags: not taken
    ASSERT_EQ(DwmUpdateThumbnailProperties(thumbnail, &properties), S_OK);

    const auto record = ThumbnailRecord(thumbnail);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->destination, destination_);
    EXPECT_EQ(record->source, source_);
    // The four flags passed in add up to 0x01 + 0x04 + 0x08 + 0x10 = 0x1D. The bit for the source
    // rectangle, 0x02, is missing, so rcSource stays empty although the caller filled it in.
    EXPECT_EQ(record->properties.dwFlags, 0x1Du);
    EXPECT_EQ(record->properties.rcDestination, (RECT{0, 0, 250, 138}));
    EXPECT_EQ(record->properties.rcSource, RECT{});
    EXPECT_TRUE(record->properties.fVisible);
    EXPECT_EQ(record->updates, 1);

    SIZE size;
    ASSERT_EQ(DwmQueryThumbnailSourceSize(thumbnail, &size), S_OK);
    EXPECT_EQ(size, (SIZE{800, 600}));

    ASSERT_EQ(DwmUnregisterThumbnail(thumbnail), S_OK);
    EXPECT_TRUE(RegisteredThumbnails().empty());
    // A handle is dead once unregistered: a second removal and a late update both report an error
    // instead of being ignored.
    EXPECT_EQ(DwmUnregisterThumbnail(thumbnail), E_INVALIDARG);
    EXPECT_EQ(DwmUpdateThumbnailProperties(thumbnail, &properties), E_INVALIDARG);
    const auto log = DesktopOperations();
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const DesktopOperation& op) { return op.operation == "DwmRegisterThumbnail"; }),
              1);
}

TEST_F(DwmThumbnailsTest, BadPairsAreRefusedAndAGoneDestinationTakesItsThumbnails)
{
    HTHUMBNAIL thumbnail = nullptr;
    // A window cannot be its own thumbnail source, and a missing place for the handle is refused
    // too.
    EXPECT_EQ(DwmRegisterThumbnail(destination_, destination_, &thumbnail), E_INVALIDARG);
    EXPECT_EQ(DwmRegisterThumbnail(destination_, source_, nullptr), E_INVALIDARG);
    ASSERT_EQ(DwmRegisterThumbnail(destination_, source_, &thumbnail), S_OK);
    ASSERT_TRUE(DestroyWindow(source_));
    SIZE size;
    EXPECT_EQ(DwmQueryThumbnailSourceSize(thumbnail, &size), E_INVALIDARG) << "the source is gone";
    EXPECT_EQ(DwmRegisterThumbnail(destination_, source_, &thumbnail), E_INVALIDARG);
    // The thumbnail is never unregistered by hand; destroying the destination has to remove it
    // from the list.
    ASSERT_TRUE(DestroyWindow(destination_));
    EXPECT_TRUE(RegisteredThumbnails().empty());
}

} // namespace
} // namespace Platform
