/*
 * Loads image files into GDI+ bitmaps and follows one picture from disk to a layered window. The
 * fixture puts a 2 x 3 PNG and a text file with a PNG name on the test's C: drive. The long test
 * passes the picture through each stage in turn: bitmap, graphics on a memory DC, canvas, then
 * UpdateLayeredWindow. Its end checks the order of release and that no GDI object is left over.
 */
#include "Platform/gdiplus/GdiplusImages.h"

#include "Platform/desktop/Window.h"
#include "Platform/gdiplus/GdiSurfaces.h"
#include "Platform/gdiplus/LayeredWindows.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace Platform::Gdiplus {
namespace {

class GdiplusImagesTest : public Testing::PlatformTest {
protected:
    // The fixture as C:\img\two_by_three.png: red, half-blue / green, clear / white, black.
    void SetUp() override
    {
        std::filesystem::create_directories(Root() / "drive_c" / "img");
        std::filesystem::copy_file(GDIPLUS_TEST_DATA "/two_by_three.png", Root() / "drive_c" / "img" / "two_by_three.png");
        // The extension says PNG but the content does not, so a loader that went by the name alone
        // would be caught.
        std::ofstream(Root() / "drive_c" / "img" / "text.png") << "not a picture";
    }

    // Checks the status itself, so callers state the one they expect. On failure the result is
    // null as long as the API leaves the pointer alone; on success the caller disposes the bitmap.
    static GpBitmap* Load(const char16_t* path, Status expected = Ok)
    {
        GpBitmap* bitmap = nullptr;
        EXPECT_EQ(GdipCreateBitmapFromFile(path, &bitmap), expected);
        return bitmap;
    }
};

TEST_F(GdiplusImagesTest, APngKeepsItsSizeAndPremultipliedPixels)
{
    GpBitmap* bitmap = Load(u"C:\\img\\two_by_three.png");
    ASSERT_NE(bitmap, nullptr);
    UINT width = 0, height = 0;
    EXPECT_EQ(GdipGetImageWidth(bitmap, &width), Ok);
    EXPECT_EQ(GdipGetImageHeight(bitmap, &height), Ok);
    EXPECT_EQ(std::make_pair(width, height), std::make_pair(2u, 3u));
    std::uint32_t pixel = 0;
    EXPECT_EQ(GdipBitmapGetPixel(bitmap, 1, 0, &pixel), Ok);
    EXPECT_EQ(pixel, 0x80000080u) << "half-transparent blue, premultiplied";
    // Valid columns are 0 and 1, so x = 2 is the first one out of range.
    EXPECT_EQ(GdipBitmapGetPixel(bitmap, 2, 0, &pixel), InvalidParameter);
    EXPECT_EQ(GdipDisposeImage(bitmap), Ok);
}

TEST_F(GdiplusImagesTest, MissingRefusedAndForeignFilesGiveNoBitmap)
{
    EXPECT_EQ(Load(u"C:\\img\\none.png", FileNotFound), nullptr);
    // A path that climbs out of the drive gets the same answer as a missing file.
    EXPECT_EQ(Load(u"C:\\img\\..\\..\\etc\\passwd", FileNotFound), nullptr);
    EXPECT_EQ(Load(u"C:\\img\\text.png", UnknownImageFormat), nullptr);
}

TEST_F(GdiplusImagesTest, AnImageDrawnOffScreenReachesALayeredWindow)
{
    GpBitmap* bitmap = Load(u"C:\\img\\two_by_three.png");
    ASSERT_NE(bitmap, nullptr);
    const HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 1920) << "the default machine's primary source";
    const HDC memory = CreateCompatibleDC(screen);
    // Larger than the 2 x 3 picture on purpose: a copy that ignored the canvas's own row length of
    // 4 would pick up the wrong pixels.
    const HBITMAP canvas = CreateCompatibleBitmap(screen, 4, 6);
    const HGDIOBJ old = SelectObject(memory, canvas);
    ASSERT_NE(old, nullptr);
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(GdipCreateFromHDC(memory, &graphics), Ok);
    EXPECT_EQ(GdipDrawImageRectI(graphics, bitmap, 0, 0, 2, 3), Ok);

    WNDCLASSEX windowClass;
    windowClass.lpfnWndProc = DefWindowProc;
    windowClass.lpszClassName = "Layered";
    ASSERT_TRUE(RegisterClassEx(windowClass));
    const HWND layered = CreateWindowEx(WS_EX_LAYERED, "Layered", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    // Same class and style as the first window but without WS_EX_LAYERED, so that flag alone
    // explains why the update below fails.
    const HWND plain = CreateWindowEx(0, "Layered", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    const POINT at{100, 50};
    const SIZE size{2, 3};
    const POINT origin{0, 0};
    // The constant alpha of 255 adds no fading, and AC_SRC_ALPHA uses the alpha of each pixel, so
    // the picture should arrive unchanged.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    EXPECT_TRUE(UpdateLayeredWindow(layered, nullptr, &at, &size, memory, &origin, 0xFFFFFF, &blend, ULW_ALPHA));
    EXPECT_FALSE(UpdateLayeredWindow(plain, nullptr, &at, &size, memory, &origin, 0xFFFFFF, &blend, ULW_ALPHA));
    // Five columns do not fit the canvas of 4, while 3 rows would.
    const SIZE tooLarge{5, 3};
    EXPECT_FALSE(UpdateLayeredWindow(layered, nullptr, &at, &tooLarge, memory, &origin, 0xFFFFFF, &blend, ULW_ALPHA));
    // Read after the refused call, so it also shows that a failed update keeps the earlier image.
    const auto image = LayeredWindowImageForTest(layered);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->position, at);
    EXPECT_EQ(image->argb, (std::vector<std::uint32_t>{0xFFFF0000, 0x80000080, 0xFF00FF00, 0, 0xFFFFFFFF, 0xFF000000}));

    // The canvas can go only after the DC has its former bitmap back, so the order of these lines
    // matters.
    EXPECT_FALSE(DeleteObject(canvas)) << "still selected";
    SelectObject(memory, old);
    EXPECT_TRUE(DeleteObject(canvas));
    EXPECT_TRUE(DeleteMemoryDC(memory));
    EXPECT_EQ(GdipDeleteGraphics(graphics), Ok);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    // The GDI+ bitmap is still alive at this point and must not be counted among the GDI objects.
    EXPECT_EQ(LiveGdiObjectsForTest(), 0u);
    GdipDisposeImage(bitmap);
}

} // namespace
} // namespace Platform::Gdiplus
