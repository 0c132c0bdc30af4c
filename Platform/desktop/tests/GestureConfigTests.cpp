/*
 * Tests that a window's gesture settings can be written, read back and lost with the window. Each
 * test starts with a new window that has no settings, which GetGestureConfig reports by returning
 * false. Refused calls are checked through the last error.
 */
#include "Platform/desktop/GestureConfig.h"

#include "DesktopTestSupport.h"
#include "Platform/core/LastError.h"
#include "Platform/desktop/DesktopErrors.h"

#include <gtest/gtest.h>

namespace Platform {
namespace {

using namespace DesktopTests;

class GestureConfigTest : public DesktopTest {
protected:
    void SetUp() override
    {
        // DefWindowProc stands in for the recording procedure, since these tests look at no
        // messages.
        ASSERT_NE(RegisterClassWith("GestureWindow", &DefWindowProc), 0);
        window_ = CreateTestWindow("GestureWindow", nullptr, WS_POPUP);
    }
    HWND window_ = nullptr;
};

TEST_F(GestureConfigTest, AWindowKeepsTheEntriesItSetLast)
{
    std::vector<GESTURECONFIG> read;
    EXPECT_FALSE(GetGestureConfig(window_, read));
    const GESTURECONFIG pan[] = {{4, 1, 0}, {3, 0, 1}};
    ASSERT_TRUE(SetGestureConfig(window_, 0, 2, pan, sizeof(GESTURECONFIG)));
    const GESTURECONFIG all{0, GC_ALLGESTURES, 0};
    // A new call replaces the earlier entries instead of adding to them: two pan entries followed
    // by this single one leave one entry, not three.
    ASSERT_TRUE(SetGestureConfig(window_, 0, 1, &all, sizeof(GESTURECONFIG)));
    ASSERT_TRUE(GetGestureConfig(window_, read));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].dwID, 0u);
    EXPECT_EQ(read[0].dwWant, GC_ALLGESTURES);
    EXPECT_EQ(read[0].dwBlock, 0u);

    ASSERT_TRUE(DestroyWindow(window_));
    EXPECT_FALSE(GetGestureConfig(window_, read));
    EXPECT_FALSE(SetGestureConfig(window_, 0, 1, &all, sizeof(GESTURECONFIG)));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(GestureConfigTest, NoEntriesOrAWrongSizeAreRefused)
{
    const GESTURECONFIG all{0, GC_ALLGESTURES, 0};
    const struct {
        UINT count;
        const GESTURECONFIG* config;
        UINT size;
    } cases[] = {{0, &all, sizeof(GESTURECONFIG)}, {1, nullptr, sizeof(GESTURECONFIG)}, {1, &all, 4}};
    for (const auto& c : cases) {
        EXPECT_FALSE(SetGestureConfig(window_, 0, c.count, c.config, c.size));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    // None of the refused calls may have left settings behind on the window.
    std::vector<GESTURECONFIG> read;
    EXPECT_FALSE(GetGestureConfig(window_, read));
}

} // namespace
} // namespace Platform
