/*
 * Draws whole monitors into pictures and samples single pixels to check what is shown and how it
 * is blended. The fixture sets up a simulated machine and a desktop of other applications'
 * windows; the tests then put layered windows of their own on top, either with a ready image or by
 * painting into their DC. Most samples lie over Notepad's white area, which gives the blends a
 * known background. The last test writes the pictures as PNG files and reads their sizes back.
 */
#include "Platform/gdiplus/MonitorPictures.h"

#include "Platform/desktop/CurrentDesktop.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowPosition.h"
#include "Platform/gdiplus/GdiDrawing.h"
#include "Platform/gdiplus/GdiObjects.h"
#include "Platform/gdiplus/GdiSurfaces.h"
#include "Platform/gdiplus/LayeredWindows.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Simulators/machine/DesktopBuilders.h"
#include "Simulators/machine/MachineBuilders.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace Platform {
namespace {

// Leaves every message to the default handling; the tests put the pixels in from outside, not in
// answer to WM_PAINT.
LRESULT PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Two 1920 x 1080 monitors side by side, taskbars, Notepad {100, 100, 900, 700}
// on the first and a window {2000, 100, 2400, 400} on the second.
class MonitorPicturesTest : public Testing::PlatformTest {
protected:
    MonitorPicturesTest()
    {
        // The machine is needed first, because the taskbars are laid out from its monitors.
        const SimulatedMachine machine = Simulators::MakeTwoMonitorMachine();
        EXPECT_TRUE(SetCurrentMachine(machine));
        VirtualDesktop desktop;
        Simulators::AddTaskbars(desktop, machine, Simulators::kTaskbarHeight, false);
        // Both windows below name process 700 as their owner, so it is added before them.
        Simulators::AddProcess(desktop, 700, "C:\\Windows\\System32\\notepad.exe", 2);
        (void)Simulators::AddWindow(desktop, "Notepad", "Untitled - Notepad", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                    RECT{100, 100, 900, 700}, 700);
        (void)Simulators::AddWindow(desktop, "Other", "Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                    RECT{2000, 100, 2400, 400}, 700);
        EXPECT_TRUE(SetCurrentDesktop(desktop));
    }

    static std::uint32_t PixelAt(const GdiPixels& picture, int x, int y)
    {
        // The index is checked by at(), so a picture smaller than expected throws instead of being
        // read past its end. In a picture 1920 wide, (500, 650) is element 650 * 1920 + 500 =
        // 1248500.
        return picture.argb.at(static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
                               static_cast<std::size_t>(x));
    }

    // A layered window of ours over `rect` with an image of one premultiplied colour.
    static HWND LayeredWindowWith(const RECT& rect, std::uint32_t premultiplied, const BLENDFUNCTION* blend = nullptr)
    {
        // The result of registering is dropped on purpose: when the class is already there, the
        // helper still goes on to create its window.
        WNDCLASSEX windowClass;
        windowClass.lpszClassName = "PictureTarget";
        windowClass.lpfnWndProc = PlainProc;
        (void)RegisterClassEx(windowClass);
        const int width = rect.right - rect.left;
        const int height = rect.bottom - rect.top;
        HWND hwnd = CreateWindowEx(WS_EX_LAYERED | WS_EX_TOPMOST, "PictureTarget", "", WS_POPUP, rect.left, rect.top,
                                   width, height, nullptr, nullptr, nullptr, nullptr);
        // The window was created without WS_VISIBLE, so this call is what makes it show.
        EXPECT_TRUE(SetWindowPos(hwnd, HWND_TOPMOST, rect.left, rect.top, width, height, SWP_SHOWWINDOW));
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
        HGDIOBJ old = SelectObject(dc, bitmap);
        // The pixels are written directly, because a GDI brush carries no alpha and could not give
        // an exact premultiplied value.
        auto pixels = SelectedPixels(dc);
        std::fill(pixels->argb.begin(), pixels->argb.end(), premultiplied);
        const POINT at{rect.left, rect.top};
        const SIZE size{width, height};
        const POINT from{0, 0};
        EXPECT_TRUE(UpdateLayeredWindow(hwnd, nullptr, &at, &size, dc, &from, 0, blend, ULW_ALPHA));
        // The bitmap must be out of the DC before it is deleted. Callers draw the monitor after
        // all this is gone, so the window has to keep its own copy of the image.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteMemoryDC(dc);
        return hwnd;
    }
};

TEST_F(MonitorPicturesTest, OtherApplicationsShowAsFramesAndTaskbarsUnderOurWindows)
{
    const auto first = DrawMonitorPicture(1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width, 1920);
    EXPECT_EQ(first->height, 1080);
    EXPECT_EQ(PixelAt(*first, 500, 650), 0xFFFFFFFFu) << "Notepad's client area";
    // Two points far apart in the bottom strip have the same colour, as one bar across the monitor
    // would. Alpha is masked off because only the colour matters here.
    EXPECT_EQ(PixelAt(*first, 960, 1060) & 0x00FFFFFFu, PixelAt(*first, 10, 1070) & 0x00FFFFFFu);
    EXPECT_LT(PixelAt(*first, 960, 1060) & 0xFFu, 0x40u) << "the taskbar is dark";
    EXPECT_NE(PixelAt(*first, 1500, 500), 0xFFFFFFFFu) << "the bare desktop";

    const auto second = DrawMonitorPicture(2);
    ASSERT_TRUE(second);
    // Coordinates count from the monitor's own corner: with the second monitor starting at 1920,
    // (300, 200) is (2220, 200) on the desktop, inside the window that spans 2000 to 2400.
    EXPECT_EQ(PixelAt(*second, 300, 200), 0xFFFFFFFFu) << "the window on the second monitor";
    // Monitors are numbered from 1, so both 0 and the number after the last give no picture.
    EXPECT_FALSE(DrawMonitorPicture(3));
    EXPECT_FALSE(DrawMonitorPicture(0));
}

TEST_F(MonitorPicturesTest, AnUpdatedLayeredWindowsConstantAlphaGoesOverItsPixels)
{
    // Opaque black at a constant alpha of 192 over Notepad's white: 255 * 63 / 255 = 63.
    BLENDFUNCTION blend;
    blend.SourceConstantAlpha = 192;
    // With this flag the image's own alpha counts as well; it is 255 here, so the constant 192
    // alone decides how much white remains.
    blend.AlphaFormat = AC_SRC_ALPHA;
    (void)LayeredWindowWith(RECT{400, 600, 420, 620}, 0xFF000000u, &blend);
    const auto picture = DrawMonitorPicture(1);
    ASSERT_TRUE(picture);
    EXPECT_NEAR(static_cast<int>(PixelAt(*picture, 410, 610) & 0xFFu), 63, 1);
}

TEST_F(MonitorPicturesTest, ALayeredWindowAtAlpha91OverAWhiteFrameGivesTheBlendedPixel)
{
    // Grey 0x80 at alpha 91, premultiplied: 0x80 * 91 / 255 = 45 (0x2D).
    HWND hwnd = LayeredWindowWith(RECT{400, 600, 420, 620}, 0x5B2D2D2Du);
    const auto picture = DrawMonitorPicture(1);
    ASSERT_TRUE(picture);
    // 45 + 255 * (255 - 91) / 255 = 209.
    const std::uint32_t blended = PixelAt(*picture, 410, 610);
    // However transparent the window is, the finished picture stays opaque.
    EXPECT_EQ(blended >> 24, 0xFFu);
    for (int shift : {0, 8, 16}) {
        EXPECT_NEAR(static_cast<int>((blended >> shift) & 0xFFu), 209, 1);
    }
    EXPECT_EQ(PixelAt(*picture, 430, 610), 0xFFFFFFFFu) << "beside it, Notepad as before";

    ShowWindow(hwnd, SW_HIDE);
    // The picture is drawn afresh on each call, so hiding the window brings Notepad's white back
    // at once.
    EXPECT_EQ(PixelAt(*DrawMonitorPicture(1), 410, 610), 0xFFFFFFFFu) << "a hidden window shows nothing";
    DestroyWindow(hwnd);
}

TEST_F(MonitorPicturesTest, PaintedLayeredWindowsShowAtTheirConstantAlphaWithTheirColourKeyCutOut)
{
    (void)LayeredWindowWith(RECT{0, 0, 1, 1}, 0); // registers the class
    HWND hwnd = CreateWindowEx(WS_EX_LAYERED | WS_EX_TOPMOST, "PictureTarget", "", WS_POPUP, 400, 600, 40, 20,
                               nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(SetWindowPos(hwnd, HWND_TOPMOST, 400, 600, 40, 20, SWP_SHOWWINDOW));
    EXPECT_EQ(PixelAt(*DrawMonitorPicture(1), 410, 610), 0xFFFFFFFFu) << "no attributes yet: nothing shows";

    // Red and blue are equal in the key, and all three channels are equal in the grey, so the
    // order of the colour bytes cannot affect the result.
    ASSERT_TRUE(SetLayeredWindowAttributes(hwnd, 0x00FF00FFu, 91, LWA_ALPHA | LWA_COLORKEY));
    HDC dc = GetDC(hwnd);
    HBRUSH grey = CreateSolidBrush(0x00808080u);
    HBRUSH key = CreateSolidBrush(0x00FF00FFu);
    // The left half gets the grey and the right half the key colour. On the monitor they span x
    // 400 to 419 and 420 to 439, so the samples at 410 and 430 hit one half each.
    const RECT left{0, 0, 20, 20};
    const RECT right{20, 0, 40, 20};
    EXPECT_TRUE(FillRect(dc, &left, grey));
    EXPECT_TRUE(FillRect(dc, &right, key));
    ReleaseDC(hwnd, dc);
    DeleteObject(grey);
    DeleteObject(key);

    const auto picture = DrawMonitorPicture(1);
    ASSERT_TRUE(picture);
    // 0x80 at alpha 91 over white: 128 * 91 / 255 + 255 * 164 / 255 = 210.
    const std::uint32_t blended = PixelAt(*picture, 410, 610);
    for (int shift : {0, 8, 16}) {
        EXPECT_NEAR(static_cast<int>((blended >> shift) & 0xFFu), 210, 1);
    }
    // The key is cut out completely, not blended at 91, so the white behind it is unchanged.
    EXPECT_EQ(PixelAt(*picture, 430, 610), 0xFFFFFFFFu) << "the colour key is a hole";
    DestroyWindow(hwnd);
}

TEST_F(MonitorPicturesTest, EachMonitorsPictureIsWrittenAsAPngOfItsSize)
{
    ASSERT_EQ(WriteMonitorPictures(), 2u);
    for (const auto& [number, width, height] : {std::tuple{1, 1920, 1080}, std::tuple{2, 1920, 1080}}) {
        std::ifstream file(MonitorPicturePath(number), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // The header fields read below end at byte 23, so this keeps every index inside the
        // string.
        ASSERT_GT(bytes.size(), 24u);
        // Byte 0 of a PNG is not a letter, so the name starts at byte 1.
        EXPECT_EQ(bytes.substr(1, 3), "PNG");
        // PNG numbers have their high byte first. The bytes pass through unsigned char because a
        // plain char may be signed: 1920 is 00 00 07 80, and a sign-extended 0x80 would spoil the
        // result.
        const auto big = [&](std::size_t at) {
            return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
                   (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
        };
        EXPECT_EQ(big(16), width);
        EXPECT_EQ(big(20), height);
    }
    EXPECT_EQ(MonitorPicturePath(1), Root() / "desktop" / "monitor1.png");
    // Removed first, so that finding the file afterwards proves that the single write made it.
    std::filesystem::remove(MonitorPicturePath(2));
    EXPECT_TRUE(WriteMonitorPicture(2));
    EXPECT_TRUE(std::filesystem::exists(MonitorPicturePath(2)));
    EXPECT_FALSE(WriteMonitorPicture(0));
    EXPECT_FALSE(WriteMonitorPicture(3));
    // A refused number must not leave an empty file behind either.
    EXPECT_FALSE(std::filesystem::exists(MonitorPicturePath(3)));
}

} // namespace
} // namespace Platform
