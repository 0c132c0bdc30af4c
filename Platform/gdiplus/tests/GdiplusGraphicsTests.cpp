/*
 * Draws one bitmap onto another, or onto a window, through GDI+ graphics and checks which pixels
 * change. A small two-coloured source shows whether the right part of an image is taken and where
 * it lands. Each bitmap is painted through a graphics made for it, and the pixels stay in the
 * bitmap after that graphics is deleted. The window test draws off screen first, copies the result
 * to the window and then reads the window's surface.
 */
#include "Platform/gdiplus/GdiplusGraphics.h"

#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/gdiplus/WindowPainting.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

namespace Platform::Gdiplus {
namespace {

// Both colours are fully opaque, so premultiplying leaves them unchanged and they can be compared
// directly.
constexpr std::uint32_t Red = 0xFFFF0000u;
constexpr std::uint32_t Blue = 0xFF0000FFu;

class GdiplusGraphicsTest : public Testing::PlatformTest {
protected:
    // 4 x 2: the left half red, the right half blue.
    GpBitmap* TwoColours()
    {
        // The caller owns the returned bitmap and has to dispose it. The checks here are EXPECTs
        // because gtest's ASSERT macros work only in functions that return void.
        GpBitmap* bitmap = nullptr;
        EXPECT_EQ(GdipCreateBitmapFromScan0(4, 2, &bitmap), Ok);
        GpGraphics* graphics = nullptr;
        EXPECT_EQ(GdipGetImageGraphicsContext(bitmap, &graphics), Ok);
        Fill(graphics, Red, 0, 0, 2, 2);
        Fill(graphics, Blue, 2, 0, 2, 2);
        GdipDeleteGraphics(graphics);
        return bitmap;
    }
    // A failed ASSERT leaves only this helper and not the calling test, which goes on with the
    // area unpainted.
    static void Fill(GpGraphics* graphics, ARGB color, INT x, INT y, INT width, INT height)
    {
        GpSolidFill* brush = nullptr;
        ASSERT_EQ(GdipCreateSolidFill(color, &brush), Ok);
        EXPECT_EQ(GdipFillRectangleI(graphics, brush, x, y, width, height), Ok);
        GdipDeleteBrush(brush);
    }
    static std::uint32_t Pixel(GpBitmap* bitmap, int x, int y)
    {
        std::uint32_t argb = 0;
        EXPECT_EQ(GdipBitmapGetPixel(bitmap, x, y, &argb), Ok);
        return argb;
    }
};

TEST_F(GdiplusGraphicsTest, ASourceRectangleIsStretchedIntoTheDestinationAlone)
{
    GpBitmap* source = TwoColours();
    GpBitmap* target = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(10, 10, &target), Ok);
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(GdipGetImageGraphicsContext(target, &graphics), Ok);

    // The blue half, 2 x 2, into 6 x 4 at (2, 3).
    ASSERT_EQ(GdipDrawImageRectRectI(graphics, source, 2, 3, 6, 4, 2, 0, 2, 2, UnitPixel, nullptr, nullptr, nullptr), Ok);
    // The destination spans columns 2 to 7 and rows 3 to 6. Each pixel must be exactly blue, so
    // stretching may not blend in the red column that lies next to the source rectangle.
    for (int y = 3; y < 7; ++y) {
        for (int x = 2; x < 8; ++x) {
            EXPECT_EQ(Pixel(target, x, y), Blue) << x << ", " << y;
        }
    }
    EXPECT_EQ(Pixel(target, 1, 3), 0u) << "nothing left of the destination";
    EXPECT_EQ(Pixel(target, 8, 6), 0u) << "nothing right of it";
    EXPECT_EQ(Pixel(target, 4, 7), 0u) << "nothing below it";
    // The source rectangle is accepted in pixels; this other unit is refused even though the
    // rectangle itself is valid.
    EXPECT_EQ(GdipDrawImageRectRectI(graphics, source, 0, 0, 4, 4, 0, 0, 2, 2, UnitDisplay, nullptr, nullptr, nullptr),
              InvalidParameter);
    GdipDeleteGraphics(graphics);
    GdipDisposeImage(target);
    GdipDisposeImage(source);
}

TEST_F(GdiplusGraphicsTest, AnImageDrawnUnscaledKeepsItsPixels)
{
    GpBitmap* source = TwoColours();
    GpBitmap* target = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(8, 8, &target), Ok);
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(GdipGetImageGraphicsContext(target, &graphics), Ok);
    // At (3, 5) the 4 x 2 image covers columns 3 to 6 and rows 5 to 6, with the colours meeting
    // between columns 4 and 5. The last two probes lie just right of it and just below it.
    ASSERT_EQ(GdipDrawImageI(graphics, source, 3, 5), Ok);
    EXPECT_EQ(Pixel(target, 3, 5), Red);
    EXPECT_EQ(Pixel(target, 4, 6), Red);
    EXPECT_EQ(Pixel(target, 5, 5), Blue);
    EXPECT_EQ(Pixel(target, 6, 6), Blue);
    EXPECT_EQ(Pixel(target, 7, 5), 0u);
    EXPECT_EQ(Pixel(target, 3, 7), 0u);
    GdipDeleteGraphics(graphics);
    GdipDisposeImage(target);
    GdipDisposeImage(source);
}

// The window class needs a procedure, and this one adds nothing to the default handling.
LRESULT PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(GdiplusGraphicsTest, GraphicsOnAWindowDrawOnItsSurfaceAndABitmapMadeForThemStartsClear)
{
    WNDCLASSEX windowClass;
    windowClass.lpszClassName = "GraphicsTestWindow";
    windowClass.lpfnWndProc = PlainProc;
    ASSERT_NE(RegisterClassEx(windowClass), 0);
    const HWND window = CreateWindowEx(0, "GraphicsTestWindow", "", WS_POPUP, 0, 0, 20, 10, nullptr, nullptr,
                                       nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(GdipCreateFromHWND(window, &graphics), Ok);

    GpBitmap* offScreen = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromGraphics(20, 10, graphics, &offScreen), Ok);
    EXPECT_EQ(Pixel(offScreen, 0, 0), 0u);
    GpGraphics* offScreenGraphics = nullptr;
    ASSERT_EQ(GdipGetImageGraphicsContext(offScreen, &offScreenGraphics), Ok);
    // Paints columns 5 to 8 and rows 2 to 5 with a partly transparent grey and leaves the rest of
    // the bitmap clear.
    Fill(offScreenGraphics, 0xC0B1B1B1u, 5, 2, 4, 4);
    GdipDeleteGraphics(offScreenGraphics);
    ASSERT_EQ(GdipDrawImageI(graphics, offScreen, 0, 0), Ok);
    GdipDeleteGraphics(graphics);
    GdipDisposeImage(offScreen);

    // Taken after the graphics and the bitmap are gone, so the pixels must be held by the window
    // itself.
    const auto surface = CopyWindowSurface(window);
    ASSERT_TRUE(surface);
    // Row 3, column 6 lies inside the square. The stored grey is 0xB1 * 0xC0 / 0xFF = 177 * 192 /
    // 255, about 133, which is 0x85.
    EXPECT_EQ(surface->argb[3 * 20 + 6], 0xC0858585u) << "grey at alpha 0xC0, premultiplied";
    // Row 3, column 2 lies left of the square, so the clear part of the image has left the window
    // clear too.
    EXPECT_EQ(surface->argb[3 * 20 + 2], 0u);

    ASSERT_TRUE(DestroyWindow(window));
    // The handle of a destroyed window no longer names a surface, so no graphics can be made from
    // it.
    EXPECT_EQ(GdipCreateFromHWND(window, &graphics), Win32Error);
}

} // namespace
} // namespace Platform::Gdiplus
