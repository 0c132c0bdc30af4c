/*
 * Draws straight lines with GDI+ pens on a 64 x 20 bitmap and probes single pixels for width,
 * length and dash pattern. The fixture makes the bitmap and its graphics before each test and
 * releases them afterwards, while each test owns its pen. Dash style, offset and cap are
 * properties of the pen, so they are set before the line is drawn.
 */
#include "Platform/gdiplus/GdiplusLines.h"

#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

namespace Platform::Gdiplus {
namespace {

class GdiplusLinesTest : public Testing::PlatformTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(GdipCreateBitmapFromScan0(64, 20, &bitmap_), Ok);
        ASSERT_EQ(GdipGetImageGraphicsContext(bitmap_, &graphics_), Ok);
    }
    void TearDown() override
    {
        GdipDeleteGraphics(graphics_);
        GdipDisposeImage(bitmap_);
    }

    // Only full, opaque white counts as drawn. A partly covered pixel such as 0x80808080 gives
    // false, like an empty one.
    bool Drawn(int x, int y)
    {
        std::uint32_t argb = 0;
        EXPECT_EQ(GdipBitmapGetPixel(bitmap_, x, y, &argb), Ok);
        return argb == 0xFFFFFFFFu;
    }

    GpBitmap* bitmap_ = nullptr;
    GpGraphics* graphics_ = nullptr;
};

// The send-to panel's separator: white, 3 wide, Dash (9 on, 3 off) moved on
// by 5 widths (15 pixels), so the line starts 3 pixels into a dash.
TEST_F(GdiplusLinesTest, ADashedThreePixelLineFollowsItsPatternFromItsOffset)
{
    GpPen* pen = nullptr;
    ASSERT_EQ(GdipCreatePen1(0xFFFFFFFFu, 3.0f, UnitPixel, &pen), Ok);
    ASSERT_EQ(GdipSetPenDashStyle(pen, DashStyleDash), Ok);
    // The offset counts in pen widths: 5 * 3 = 15 pixels, which is one whole period of 12 plus 3.
    // The first dash therefore has 6 pixels left, and the line is on for x 0 to 5, off for 6 to 8,
    // on for 9 to 17 and off for 18 to 20.
    ASSERT_EQ(GdipSetPenDashOffset(pen, 5.0f), Ok);
    ASSERT_EQ(GdipSetPenDashCap197819(pen, DashCapFlat), Ok);
    ASSERT_EQ(GdipDrawLineI(graphics_, pen, 0, 10, 60, 10), Ok);
    GdipDeletePen(pen);

    struct Probe {
        int x;
        bool on;
    };
    // Away from the dash ends, where rounding decides.
    const Probe probes[] = {{1, true}, {5, true}, {7, false}, {8, false}, {10, true},
                            {16, true}, {19, false}, {22, true}, {28, true}, {31, false}};
    for (const Probe& probe : probes) {
        // A 3-pixel pen centred on row 10 covers rows 9 to 11, and in a gap all three must be
        // empty.
        for (int y : {9, 10, 11}) {
            EXPECT_EQ(Drawn(probe.x, y), probe.on) << "x " << probe.x << ", y " << y;
        }
        EXPECT_FALSE(Drawn(probe.x, 8)) << "3 pixels wide: nothing above, x " << probe.x;
        EXPECT_FALSE(Drawn(probe.x, 12)) << "nothing below, x " << probe.x;
    }
    // The pattern, if carried on, would have a dash from 57 to 65, so an empty pixel at 62 is due
    // to the line's end and not to a gap.
    EXPECT_FALSE(Drawn(62, 10)) << "flat end: nothing past the last point";
}

TEST_F(GdiplusLinesTest, ASolidVerticalLineCoversItsWidthAndLength)
{
    GpPen* pen = nullptr;
    ASSERT_EQ(GdipCreatePen1(0xFFFFFFFFu, 1.0f, UnitPixel, &pen), Ok);
    ASSERT_EQ(GdipDrawLineI(graphics_, pen, 30, 2, 30, 15), Ok);
    GdipDeletePen(pen);
    // Stops before row 15, the end point itself; row 17 is then checked as clearly past the end.
    for (int y = 2; y < 15; ++y) {
        EXPECT_TRUE(Drawn(30, y)) << y;
        EXPECT_FALSE(Drawn(29, y)) << y;
        EXPECT_FALSE(Drawn(31, y)) << y;
    }
    EXPECT_FALSE(Drawn(30, 17));
}

TEST_F(GdiplusLinesTest, StylesAndCapsThatAreNotDrawnAreRefused)
{
    GpPen* pen = nullptr;
    ASSERT_EQ(GdipCreatePen1(0xFFFFFFFFu, 3.0f, UnitPixel, &pen), Ok);
    // The refusal comes when the style is set, so a pen never reaches drawing with a style that is
    // not supported.
    EXPECT_EQ(GdipSetPenDashStyle(pen, static_cast<GpDashStyle>(5)), InvalidParameter) << "custom dashes";
    EXPECT_EQ(GdipSetPenDashCap197819(pen, DashCapTriangle), InvalidParameter);
    EXPECT_EQ(GdipDrawLineI(nullptr, pen, 0, 0, 1, 1), InvalidParameter);
    GdipDeletePen(pen);
}

} // namespace
} // namespace Platform::Gdiplus
