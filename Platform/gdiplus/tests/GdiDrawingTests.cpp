/*
 * Draws rectangles through the GDI and GDI+ calls and compares single pixels with the expected
 * colours. The GDI tests share a fixture whose memory DC has a 24 x 24 bitmap selected, so what is
 * drawn on the DC can be read straight from the bitmap. The GDI+ test makes its own bitmap and
 * graphics and reads pixels through the API. Pens and brushes have to be selected before drawing
 * and deselected before they are deleted.
 */
#include "Platform/gdiplus/GdiDrawing.h"

#include "Platform/desktop/WindowClass.h"
#include "Platform/gdiplus/GdiObjects.h"
#include "Platform/gdiplus/GdiSurfaces.h"
#include "Platform/gdiplus/GdiplusDrawing.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <vector>

namespace Platform {
namespace {

// The value of an untouched pixel: transparent black. Expecting it just outside a shape shows that
// the drawing stopped there.
constexpr std::uint32_t kClear = 0;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kPen = 0xFF808080u;
constexpr std::uint32_t kFill = 0xFF102030u;

struct Spot {
    int x;
    int y;
    std::uint32_t argb;
};

class GdiDrawingTest : public Testing::PlatformTest {
protected:
    GdiDrawingTest()
    {
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateCompatibleBitmap(dc_, 24, 24);
        // Drawing on the DC lands in whichever bitmap is selected, so this has to come before the
        // first drawing call.
        SelectObject(dc_, bitmap_);
    }

    // Rows are stored one after another, so (3, 2) is element 2 * 24 + 3 = 51. The 24 must match
    // the bitmap width in the constructor, and x and y must stay within 0 to 23, as nothing checks
    // them here.
    std::uint32_t At(int x, int y) const { return BitmapPixels(bitmap_)->argb[static_cast<std::size_t>(y) * 24 + x]; }

    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
};

// A RECT's right and bottom are exclusive, so a 1-pixel pen on {2, 2, 8, 6} ends at column 7 and
// row 5. The 4-pixel pen on {6, 6, 14, 14} covers columns 4 to 7 and 12 to 15, which leaves 8 to
// 11 for the brush.
TEST_F(GdiDrawingTest, RectangleFillsWithTheBrushAndCentresThePenOnTheEdges)
{
    const struct {
        const char* name;
        int penStyle;
        int penWidth;
        bool hollow;
        RECT rect;
        std::vector<Spot> spots;
    } cases[] = {
        {"1-pixel pen: the edge pixels inside",
         PS_SOLID, 1, false, {2, 2, 8, 6},
         {{2, 2, kPen}, {7, 5, kPen}, {7, 3, kPen}, {3, 5, kPen}, {3, 3, kWhite}, {6, 4, kWhite}, {8, 6, kClear},
          {1, 2, kClear}}},
        {"4-pixel pen: 2 inside, 2 outside",
         PS_SOLID, 4, false, {6, 6, 14, 14},
         {{4, 4, kPen}, {3, 3, kClear}, {7, 7, kPen}, {8, 8, kWhite}, {11, 11, kWhite}, {12, 12, kPen}, {15, 15, kPen},
          {16, 16, kClear}, {10, 4, kPen}, {10, 3, kClear}}},
        {"null pen: the fill one pixel short on the right and bottom",
         PS_NULL, 1, false, {2, 2, 8, 6},
         {{2, 2, kWhite}, {6, 4, kWhite}, {7, 4, kClear}, {6, 5, kClear}}},
        {"hollow brush: only the outline",
         PS_SOLID, 1, true, {2, 2, 8, 6},
         {{2, 2, kPen}, {7, 5, kPen}, {3, 3, kClear}, {6, 4, kClear}}},
    };
    for (const auto& c : cases) {
        // The cases share one bitmap, so it is wiped first. Otherwise (3, 3), white after the
        // first case, would fail the hollow brush case, which expects it clear.
        std::fill(BitmapPixels(bitmap_)->argb.begin(), BitmapPixels(bitmap_)->argb.end(), kClear);
        const HPEN pen = CreatePen(c.penStyle, c.penWidth, RGB(0x80, 0x80, 0x80));
        const HGDIOBJ oldPen = SelectObject(dc_, pen);
        const HGDIOBJ oldBrush = SelectObject(dc_, GetStockObject(c.hollow ? NULL_BRUSH : WHITE_BRUSH));
        ASSERT_TRUE(Rectangle(dc_, c.rect.left, c.rect.top, c.rect.right, c.rect.bottom)) << c.name;
        for (const Spot& spot : c.spots) {
            EXPECT_EQ(At(spot.x, spot.y), spot.argb) << c.name << " at " << spot.x << ", " << spot.y;
        }
        // SelectObject returns the object it replaces, so getting the pen back proves it was the
        // one in use. It must be deselected here, or the DeleteObject below would be refused.
        EXPECT_EQ(SelectObject(dc_, oldPen), pen);
        SelectObject(dc_, oldBrush);
        EXPECT_TRUE(DeleteObject(pen));
    }
}

TEST_F(GdiDrawingTest, FillRectLeavesTheRightAndBottomEdgesAndTakesSystemColourBrushes)
{
    // A COLORREF keeps red in its low byte while the bitmap holds ARGB, so this colour has to read
    // back as 0xFF102030, with the channels in the other order and full alpha.
    const HBRUSH brush = CreateSolidBrush(RGB(0x10, 0x20, 0x30));
    // Covers columns 1 to 3 and rows 1 to 2. The probes take the first and last filled pixels and
    // their neighbours at column 4 and row 3.
    const RECT rect{1, 1, 4, 3};
    ASSERT_TRUE(FillRect(dc_, &rect, brush));
    EXPECT_EQ(At(1, 1), kFill);
    EXPECT_EQ(At(3, 2), kFill);
    EXPECT_EQ(At(4, 2), kClear);
    EXPECT_EQ(At(3, 3), kClear);
    const RECT other{10, 10, 11, 11};
    // Win32 lets a system colour index plus one stand in for a brush handle; the added one keeps
    // index 0 from looking like a null handle.
    ASSERT_TRUE(FillRect(dc_, &other, reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_WINDOW + 1))));
    EXPECT_EQ(At(10, 10), kWhite);
    // Neither a live brush nor a system colour index, so the fill has to report failure.
    EXPECT_FALSE(FillRect(dc_, &rect, reinterpret_cast<HBRUSH>(std::uintptr_t{0x9999})));
    EXPECT_TRUE(DeleteObject(brush));
}

TEST_F(GdiDrawingTest, PensAndBrushesAreKeptWhileSelectedAndStockObjectsStay)
{
    // Taken after the fixture has made its DC and bitmap, so the comparison at the end covers just
    // what this test creates.
    const std::size_t before = LiveGdiObjectsForTest();
    const HPEN pen = CreatePen(PS_SOLID, 4, RGB(1, 2, 3));
    EXPECT_EQ(PenOf(pen)->width, 4);
    EXPECT_EQ(PenOf(pen)->color, RGB(1, 2, 3));
    EXPECT_EQ(CreatePen(2, 1, 0), nullptr) << "dashes are not drawn here";
    const HGDIOBJ stockPen = SelectObject(dc_, pen);
    EXPECT_EQ(stockPen, GetStockObject(BLACK_PEN)) << "what a DC starts with";
    EXPECT_FALSE(DeleteObject(pen)) << "still selected";
    SelectObject(dc_, stockPen);
    EXPECT_TRUE(DeleteObject(pen));
    // Deleting a stock object reports success but leaves it usable, which the next line proves by
    // looking it up again.
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));
    EXPECT_TRUE(BrushOf(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(GetStockObject(99), nullptr);
    EXPECT_EQ(LiveGdiObjectsForTest(), before);
}

TEST_F(GdiDrawingTest, GdiplusFillsAndFramesABitmapAsAThumbnailIsDrawn)
{
    using namespace Gdiplus;
    GpBitmap* bitmap = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(40, 30, &bitmap), Ok);
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(GdipGetImageGraphicsContext(bitmap, &graphics), Ok);
    GpSolidFill* fill = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(kFill, &fill), Ok);
    GpPen* pen = nullptr;
    ASSERT_EQ(GdipCreatePen1(0xFFFF0000u, 4, UnitPixel, &pen), Ok);
    // The fill goes first because both frames overlap it. It covers columns 2 to 37 and rows 2 to
    // 27.
    EXPECT_EQ(GdipFillRectangleI(graphics, fill, 2, 2, 36, 26), Ok);
    EXPECT_EQ(GdipDrawRectangleI(graphics, pen, 8, 8, 24, 14), Ok);
    GpPen* thin = nullptr;
    ASSERT_EQ(GdipCreatePen1(0xFF00FF00u, 1, UnitPixel, &thin), Ok);
    EXPECT_EQ(GdipDrawRectangleI(graphics, thin, 34, 1, 3, 3), Ok);

    // Holds the bitmap by reference, so it may be called only until GdipDisposeImage below.
    auto at = [&](int x, int y) {
        std::uint32_t argb = 0;
        EXPECT_EQ(GdipBitmapGetPixel(bitmap, x, y, &argb), Ok);
        return argb;
    };
    const Spot spots[] = {
        {1, 1, kClear},       {2, 2, kFill},        {37, 27, kFill},      {38, 28, kClear},
        {5, 12, kFill},       {6, 12, 0xFFFF0000u}, {9, 12, 0xFFFF0000u}, {10, 12, kFill}, // left edge at 8: 6..9
        {29, 12, kFill},      {30, 12, 0xFFFF0000u}, {33, 12, 0xFFFF0000u}, {34, 12, kFill}, // right edge at 32
        {34, 1, 0xFF00FF00u}, {37, 4, 0xFF00FF00u}, {35, 2, kFill},       {38, 4, kClear}, // x .. x + width inclusive
    };
    for (const Spot& spot : spots) {
        EXPECT_EQ(at(spot.x, spot.y), spot.argb) << spot.x << ", " << spot.y;
    }
    EXPECT_EQ(GdipGraphicsClear(graphics, 0x80FFFFFFu), Ok);
    // Each colour channel is scaled by alpha: 255 * 0x80 / 255 = 0x80, which makes all four bytes
    // equal.
    EXPECT_EQ(at(20, 20), 0x80808080u) << "premultiplied";
    EXPECT_EQ(GdipCreatePen1(0, -1, UnitPixel, &pen), InvalidParameter);

    // The graphics keeps the surface it draws on after the bitmap is gone.
    EXPECT_EQ(GdipDisposeImage(bitmap), Ok);
    EXPECT_EQ(GdipFillRectangleI(graphics, fill, 0, 0, 4, 4), Ok);
    GdipDeleteGraphics(graphics);
    GdipDeleteBrush(fill);
    GdipDeletePen(pen);
    GdipDeletePen(thin);
}

} // namespace
} // namespace Platform
