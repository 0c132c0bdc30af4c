/*
 * Measures and draws text through GDI and GDI+ and checks both the reported sizes and the pixels
 * that result. The fixture gives each test a memory DC on a white 200 x 40 bitmap, so dark pixels
 * can be counted as text. GDI drawing depends on state held by the DC: the selected font, the
 * background mode and the two colours. The GDI+ test instead passes font, format and brush with
 * the call and draws on a bitmap of its own.
 */
#include "Platform/gdiplus/GdiText.h"

#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/gdiplus/GdiDrawing.h"
#include "Platform/gdiplus/GdiObjects.h"
#include "Platform/gdiplus/GdiSurfaces.h"
#include "Platform/gdiplus/GdiplusText.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <string>

namespace Platform {
namespace {

// Its length is 24 UTF-16 units, and the first 10 are "The Layout"; the partial measurement below
// relies on that.
const std::u16string TooSmall = u"The Layout is too small.";

LRESULT PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class GdiTextTest : public Testing::PlatformTest {
protected:
    void SetUp() override
    {
        screen_ = GetDC(nullptr);
        memory_ = CreateCompatibleDC(screen_);
        bitmap_ = CreateCompatibleBitmap(memory_, 200, 40);
        ASSERT_NE(bitmap_, nullptr);
        // The bitmap must be selected before the fill below, which would otherwise not reach it
        // and leave no white ground for the text.
        SelectObject(memory_, bitmap_);
        const RECT all{0, 0, 200, 40};
        ASSERT_TRUE(FillRect(memory_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))));
    }
    void TearDown() override
    {
        // The DC goes first because the bitmap is still selected into it, and DeleteObject refuses
        // a selected object.
        DeleteMemoryDC(memory_);
        DeleteObject(bitmap_);
        ReleaseDC(nullptr, screen_);
    }

    // Pixels darker than mid-grey inside and outside `box`.
    std::pair<int, int> DarkPixels(const RECT& box) const
    {
        const auto pixels = BitmapPixels(bitmap_);
        int inside = 0, outside = 0;
        for (int y = 0; y < pixels->height; ++y) {
            for (int x = 0; x < pixels->width; ++x) {
                const std::uint32_t argb = pixels->argb[static_cast<std::size_t>(y * pixels->width + x)];
                // Green alone stands for brightness, which is enough for black text on white,
                // where the channels are equal. 0xFF7F7F7F counts as dark and 0xFF808080 does not.
                if (((argb >> 8) & 0xFF) < 0x80) {
                    // Right and bottom are exclusive, as in any RECT, so a pixel at x == box.right
                    // counts as outside.
                    const bool in = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
                    ++(in ? inside : outside);
                }
            }
        }
        return {inside, outside};
    }
    // The 200 is the width of the bitmap made in SetUp and has to change with it.
    std::uint32_t Pixel(int x, int y) const { return BitmapPixels(bitmap_)->argb[static_cast<std::size_t>(y * 200 + x)]; }

    HDC screen_ = nullptr;
    HDC memory_ = nullptr;
    HBITMAP bitmap_ = nullptr;
};

// No hinting and one font file: the popup's size is the same on every machine.
TEST_F(GdiTextTest, TheExtentOfALineOnAWindowsDefaultFontIsFixed)
{
    WNDCLASSEX windowClass;
    windowClass.lpszClassName = "TextTestWindow";
    windowClass.lpfnWndProc = PlainProc;
    ASSERT_NE(RegisterClassEx(windowClass), 0);
    const HWND window =
        CreateWindowEx(0, "TextTestWindow", "", WS_POPUP, 0, 0, 100, 50, nullptr, nullptr, nullptr, nullptr);
    const HDC dc = GetDC(window);
    ASSERT_NE(dc, nullptr);
    SIZE first, second;
    ASSERT_TRUE(GetTextExtentPointW(dc, TooSmall.c_str(), static_cast<int>(TooSmall.size()), &first));
    // The same call is repeated to show that the first measurement leaves nothing behind that
    // alters the next.
    ASSERT_TRUE(GetTextExtentPointW(dc, TooSmall.c_str(), static_cast<int>(TooSmall.size()), &second));
    ReleaseDC(window, dc);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, (SIZE{164, 16}));

    SIZE half;
    ASSERT_TRUE(GetTextExtentPointW(memory_, TooSmall.c_str(), 10, &half));
    EXPECT_LT(half.cx, first.cx) << "only the count's units are measured";
    SIZE none;
    // An empty run has no width but still reports the full line height of 16.
    ASSERT_TRUE(GetTextExtentPointW(memory_, TooSmall.c_str(), 0, &none));
    EXPECT_EQ(none, (SIZE{0, 16}));
    // A negative count is refused here and does not mean "up to the terminator", as it does for
    // GdipDrawString below.
    EXPECT_FALSE(GetTextExtentPointW(memory_, TooSmall.c_str(), -1, &none));
}

TEST_F(GdiTextTest, ASmallerFontMeasuresSmaller)
{
    // A negative height asks for a character height of 11 pixels, not a cell height. The measured
    // line is therefore taller, at 13.
    const HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
    ASSERT_NE(font, nullptr);
    const HGDIOBJ previous = SelectObject(memory_, font);
    EXPECT_EQ(previous, GetStockObject(SYSTEM_FONT));
    SIZE size;
    ASSERT_TRUE(GetTextExtentPointW(memory_, TooSmall.c_str(), static_cast<int>(TooSmall.size()), &size));
    EXPECT_EQ(size, (SIZE{131, 13}));
    // The refused deletion must leave the font alive, since it can only be deleted for real once
    // the previous font is back in the DC.
    EXPECT_FALSE(DeleteObject(font)) << "still selected";
    SelectObject(memory_, previous);
    EXPECT_TRUE(DeleteObject(font));
}

TEST_F(GdiTextTest, TextOutDrawsDarkPixelsOnlyWithinItsExtent)
{
    // The call returns the mode it replaces, so this also pins that a new DC starts out opaque.
    ASSERT_EQ(SetBkMode(memory_, TRANSPARENT), OPAQUE);
    SIZE size;
    ASSERT_TRUE(GetTextExtentPointW(memory_, TooSmall.c_str(), static_cast<int>(TooSmall.size()), &size));
    ASSERT_TRUE(TextOutW(memory_, 10, 12, TooSmall.c_str(), static_cast<int>(TooSmall.size())));
    // An extent of 164 x 16 would give a box from (10, 12) to (174, 28). The bitmap is larger on
    // all four sides, so stray pixels would be caught as outside.
    const auto [inside, outside] = DarkPixels(RECT{10, 12, 10 + size.cx, 12 + size.cy});
    EXPECT_GT(inside, 150);
    EXPECT_EQ(outside, 0);
    // The stem of "T" stands near the left, from about the line's top to its baseline.
    EXPECT_LT((Pixel(14, 20) >> 8) & 0xFF, 0x80u);
    EXPECT_EQ(Pixel(10, 12), 0xFFFFFFFFu) << "transparent: the background stays";
}

TEST_F(GdiTextTest, OpaqueTextFillsItsExtentWithTheBackgroundColour)
{
    // Both setters return the former colour, which pins the defaults of a new DC: a white
    // background and black text.
    EXPECT_EQ(SetBkColor(memory_, RGB(0, 0, 255)), RGB(255, 255, 255));
    EXPECT_EQ(SetTextColor(memory_, RGB(255, 0, 0)), RGB(0, 0, 0));
    // Full stops sit down at the baseline, so the top left corner of the box shows pure
    // background.
    ASSERT_TRUE(TextOutW(memory_, 0, 0, u"..", 2));
    EXPECT_EQ(Pixel(0, 0), 0xFF0000FFu) << "blue background in the box";
    EXPECT_EQ(Pixel(0, 30), 0xFFFFFFFFu) << "below the box";
    // Mode 3 is neither TRANSPARENT nor OPAQUE, and 0 is the failure result because a successful
    // call returns the old mode.
    EXPECT_EQ(SetBkMode(memory_, 3), 0);
    EXPECT_EQ(SetTextColor(nullptr, 0), CLR_INVALID);
}

TEST_F(GdiTextTest, GdiplusStringsInArialFallBackAndCentreInTheirRectangle)
{
    using namespace Gdiplus;
    GpFontFamily* family = nullptr;
    ASSERT_EQ(GdipCreateFontFamilyFromName(u"Arial", nullptr, &family), Ok);
    GpFontFamily* missing = nullptr;
    EXPECT_EQ(GdipCreateFontFamilyFromName(u"Wingdings", nullptr, &missing), FontFamilyNotFound);
    GpFont* font = nullptr;
    ASSERT_EQ(GdipCreateFont(family, 12.0f, FontStyleRegular, UnitPoint, &font), Ok);
    GpFont* bold = nullptr;
    // A bold style is reported as not found; no bold face is made up from the regular one.
    EXPECT_EQ(GdipCreateFont(family, 12.0f, FontStyleBold, UnitPoint, &bold), FontStyleNotFound);
    GpStringFormat* format = nullptr;
    ASSERT_EQ(GdipCreateStringFormat(0, 0, &format), Ok);
    ASSERT_EQ(GdipSetStringFormatAlign(format, StringAlignmentCenter), Ok);
    GpSolidFill* brush = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(0xFF141414u, &brush), Ok);
    GpBitmap* bitmap = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(200, 40, &bitmap), Ok);
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(GdipGetImageGraphicsContext(bitmap, &graphics), Ok);

    const RectF band{0, 10, 200, 20};
    // A length of -1 means the string runs to its terminator.
    ASSERT_EQ(GdipDrawString(graphics, u"Display", -1, font, &band, format, brush), Ok);
    // The bounds start crossed over, so if no pixel qualifies left stays 200 and right stays -1,
    // and the ASSERT_LE after the loop fails.
    int left = 200, right = -1;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 200; ++x) {
            std::uint32_t argb = 0;
            ASSERT_EQ(GdipBitmapGetPixel(bitmap, x, y, &argb), Ok);
            // The bitmap starts transparent, so alpha alone tells text from background. The
            // threshold skips the faint edges of smoothed glyphs.
            if ((argb >> 24) > 0x80) {
                left = std::min(left, x);
                right = std::max(right, x);
                EXPECT_GE(y, 10);
                EXPECT_LT(y, 32);
            }
        }
    }
    ASSERT_LE(left, right) << "something was drawn";
    // Columns run from 0 to 199, so perfectly centred text has left + right = 199, for example 80
    // and 119. A difference of 4 lets the centre be off by 2 pixels.
    EXPECT_LE(std::abs((left + right) - 199), 4) << "centred: " << left << " to " << right;

    GdipDeleteGraphics(graphics);
    GdipDisposeImage(bitmap);
    GdipDeleteBrush(brush);
    GdipDeleteStringFormat(format);
    GdipDeleteFont(font);
    GdipDeleteFontFamily(family);
}

} // namespace
} // namespace Platform
