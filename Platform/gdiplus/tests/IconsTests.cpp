/*
 * Loads, decodes, draws and converts icons, then reads their pixels back to see which image was
 * used and how it was scaled. Each fixture file goes into a directory under the test's own root
 * that the tested code sees as C:\img, so paths pass through the same lookup as a program's. In
 * the two-size file red stands for the 16-pixel image and blue for the 32-pixel one, so a single
 * pixel tells which was chosen. The live icon count separates icons the caller must destroy from
 * shared ones, which are not counted.
 */
#include "Platform/gdiplus/Icons.h"

#include "IcoFixtures.h"
#include "Platform/core/LastError.h"
#include "Platform/desktop/CurrentDesktop.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/WindowMessages.h"
#include "Platform/gdiplus/GdiSurfaces.h"
#include "Platform/gdiplus/GdiplusDrawing.h"
#include "Platform/gdiplus/IcoFile.h"
#include "Platform/gdiplus/ShellFileInfo.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace Platform {
namespace {

using namespace GdiplusTests;
using namespace Gdiplus;

class IconsTest : public Testing::PlatformTest {
protected:
    // The directory has to exist before Write is called, because an ofstream creates the file but
    // not its parent directories.
    IconsTest() { std::filesystem::create_directories(Root() / "drive_c" / "img"); }

    // The file as C:\img\<name>.
    void Write(const std::string& name, const Bytes& bytes)
    {
        // The stream is a temporary that closes at the end of this statement, so the whole file is
        // on disk before a test loads it. Binary mode keeps the image bytes unchanged.
        std::ofstream(Root() / "drive_c" / "img" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    static std::uint32_t Pixel(const GdiPixels& pixels, int x, int y)
    {
        // Rows follow each other without padding, so in a picture 16 wide the pixel (8, 8) is
        // element 8 * 16 + 8 = 136. Nothing is checked here: x and y must lie inside the picture.
        return pixels.argb[static_cast<std::size_t>(y) * pixels.width + x];
    }
};

TEST_F(IconsTest, TheImageNearestAboveTheSizeAskedIsLoadedAndScaled)
{
    Write("two.ico", TwoSizeIco());
    struct Case {
        int asked; // 0: the default size
        int size;
        std::uint32_t colour;
    };
    // An exact size is taken as it is. 24 lies between the two images, so the 32-pixel one is
    // scaled down; 48 is above both, so the largest is scaled up; 8 is below both, so the 16-pixel
    // one is scaled down.
    const Case cases[] = {{16, 16, kRed}, {0, 32, kBlue}, {32, 32, kBlue}, {24, 24, kBlue}, {48, 48, kBlue}, {8, 8, kRed}};
    for (const Case& c : cases) {
        const auto icon = static_cast<HICON>(LoadImageW(nullptr, u"C:\\img\\two.ico", IMAGE_ICON, c.asked, c.asked,
                                                        LR_LOADFROMFILE));
        ASSERT_NE(icon, nullptr) << c.asked;
        const auto pixels = IconPixels(icon);
        EXPECT_EQ(std::make_pair(pixels->width, pixels->height), std::make_pair(c.size, c.size)) << c.asked;
        // The centre is sampled because scaling may mix the outermost pixels with what lies beyond
        // the edge.
        EXPECT_EQ(Pixel(*pixels, c.size / 2, c.size / 2), c.colour) << c.asked;
        EXPECT_TRUE(DestroyIcon(icon));
    }
    EXPECT_EQ(LiveIconsForTest(), 0u);
}

TEST_F(IconsTest, AnIcoMadeOfOnePngDecodesToThatPicture)
{
    // 256 is the edge case: it does not fit the directory's one-byte width, which holds 0 for it,
    // and the reader has to turn that 0 back into 256.
    for (const int size : {16, 48, 256}) {
        const Bytes ico = IcoFromPng(SolidPng(size, size, kBlue), size, size);
        const auto directory = ReadIcoDirectory(ico);
        ASSERT_TRUE(directory) << size;
        ASSERT_EQ(directory->size(), 1u);
        EXPECT_EQ(directory->front().width, size);
        const auto pixels = DecodeIcoImage(ico, size);
        ASSERT_TRUE(pixels) << size;
        EXPECT_EQ(pixels->width, size);
        EXPECT_EQ(Pixel(*pixels, size / 2, size / 2), kBlue) << size;
    }
}

TEST_F(IconsTest, DamagedFilesFailCleanly)
{
    // With one entry the header takes bytes 0 to 5 and the directory bytes 6 to 21, so the PNG
    // starts at 22. The entry's data length is at byte 14 and its data offset at byte 18, which
    // are the places spoilt below.
    const Bytes good = IcoFile({{16, SolidPng(16, 16, kRed)}});
    // Each change works on a fresh copy, so every case has just its own damage.
    auto spoil = [&](auto change) {
        Bytes bytes = good;
        change(bytes);
        return bytes;
    };
    Bytes hugePng = SolidPng(16, 16, kRed);
    // The width follows the 8-byte signature and the chunk's length and type, 4 bytes each, hence
    // 16. PutDword writes the low byte first, so this value lands as 80 00 00 00.
    PutDword(hugePng, 16, 0x00000080); // IHDR width 2^31, big-endian
    Bytes truncatedPng = SolidPng(16, 16, kRed);
    // 40 bytes keep the signature and the whole 25-byte IHDR chunk, 33 bytes together. The size
    // can therefore still be read, and the failure comes later, in the picture data.
    truncatedPng.resize(40);
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"header cut", Bytes(good.begin(), good.begin() + 4)},
        {"not an icon (type 2)", spoil([](Bytes& b) { PutWord(b, 2, 2); })},
        {"zero entries", spoil([](Bytes& b) { PutWord(b, 4, 0); })},
        {"directory cut", Bytes(good.begin(), good.begin() + 14)},
        {"more entries than the directory holds", spoil([](Bytes& b) { PutWord(b, 4, 2000); })},
        {"offset past the end", spoil([](Bytes& b) { PutDword(b, 18, static_cast<std::uint32_t>(b.size()) + 1); })},
        {"length past the end", spoil([](Bytes& b) { PutDword(b, 14, static_cast<std::uint32_t>(b.size())); })},
        {"offset and length wrap", spoil([](Bytes& b) {
             // Added in 32 bits, 0xFFFFFFF0 + 0x20 wraps round to 0x10, which looks as if it were
             // inside the file. A bounds check on the plain 32-bit sum would let this entry
             // through.
             PutDword(b, 18, 0xFFFFFFF0u);
             PutDword(b, 14, 0x20);
         })},
        {"offset inside the directory", spoil([](Bytes& b) { PutDword(b, 18, 2); })},
        {"zero length", spoil([](Bytes& b) { PutDword(b, 14, 0); })},
        {"a bitmap, not a PNG", IcoFile({{16, Bytes(1064, 0x28)}})},
        {"a PNG claiming 2^31 pixels", IcoFile({{16, hugePng}})},
        {"a PNG cut short", IcoFile({{16, truncatedPng}})},
    };
    for (const auto& c : cases) {
        // Each file is tried twice, straight through the decoder and then from disk through
        // LoadImageW, which must also report why it failed.
        EXPECT_FALSE(DecodeIcoImage(c.bytes, 16)) << c.name;
        Write("bad.ico", c.bytes);
        // Cleared first, so that the error read below was set by this load and not left over from
        // the case before.
        SetLastError(0);
        EXPECT_EQ(LoadImageW(nullptr, u"C:\\img\\bad.ico", IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr) << c.name;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA) << c.name;
    }
    // The undamaged file decodes, which shows that the failures above come from the damage and not
    // from the fixture.
    EXPECT_TRUE(DecodeIcoImage(good, 16)) << "the unspoilt file";
}

TEST_F(IconsTest, MissingRefusedAndUnsupportedLoadsFail)
{
    Write("two.ico", TwoSizeIco());
    // The path is looked at for the first three rows: a missing file, a path that climbs out of
    // the drive and a directory all give the same not-found error. The other rows name a good file
    // and fail on its type or on the missing load-from-file flag.
    const struct {
        const char16_t* path;
        UINT type;
        UINT flags;
        DWORD error;
    } cases[] = {
        {u"C:\\img\\none.ico", IMAGE_ICON, LR_LOADFROMFILE, ERROR_FILE_NOT_FOUND},
        {u"C:\\img\\..\\..\\..\\etc\\passwd", IMAGE_ICON, LR_LOADFROMFILE, ERROR_FILE_NOT_FOUND},
        {u"C:\\img", IMAGE_ICON, LR_LOADFROMFILE, ERROR_FILE_NOT_FOUND},
        // An icon file is no bitmap; a cursor is not a type this stand-in loads.
        {u"C:\\img\\two.ico", IMAGE_BITMAP, LR_LOADFROMFILE, ERROR_INVALID_DATA},
        {u"C:\\img\\two.ico", 2, LR_LOADFROMFILE, ERROR_INVALID_PARAMETER},
        {u"C:\\img\\two.ico", IMAGE_ICON, 0, ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_EQ(LoadImageW(nullptr, c.path, c.type, 0, 0, c.flags), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(32516)), nullptr);
    // A handle that was never given out is answered with FALSE.
    EXPECT_FALSE(DestroyIcon(reinterpret_cast<HICON>(std::uintptr_t{0x1234})));
}

TEST_F(IconsTest, TheApplicationIconIsSharedAndOutlivesDestroyIcon)
{
    const HICON icon = LoadIconW(nullptr, IDI_APPLICATION);
    ASSERT_NE(icon, nullptr);
    // A second load gives the same handle, not a new icon.
    EXPECT_EQ(LoadIconW(nullptr, IDI_APPLICATION), icon);
    // Destroying the shared icon reports success yet leaves it usable, so a caller that destroys
    // whatever it loaded does no harm to the others.
    EXPECT_TRUE(DestroyIcon(icon));
    const auto pixels = IconPixels(icon);
    ASSERT_NE(pixels, nullptr) << "a shared icon stays";
    EXPECT_EQ(pixels->width, DefaultIconSize);
    EXPECT_EQ(Pixel(*pixels, 16, 20), 0xFFFFFFFFu) << "the window's white body";
    EXPECT_EQ(LiveIconsForTest(), 0u);
}

TEST_F(IconsTest, DrawIconExScalesTheIconOverTheDcsPixels)
{
    Write("two.ico", TwoSizeIco());
    const auto icon = static_cast<HICON>(LoadImageW(nullptr, u"C:\\img\\two.ico", IMAGE_ICON, 16, 16, LR_LOADFROMFILE));
    const HDC dc = CreateCompatibleDC(nullptr);
    const HBITMAP bitmap = CreateCompatibleBitmap(dc, 12, 12);
    SelectObject(dc, bitmap);
    ASSERT_TRUE(DrawIconEx(dc, 2, 3, icon, 8, 8, 0, nullptr, DI_NORMAL));
    const auto pixels = BitmapPixels(bitmap);
    // The 8 x 8 target at (2, 3) covers x 2 to 9 and y 3 to 10. These two are its opposite
    // corners; the three after them lie one pixel to the left, to the right and below, and keep
    // the new bitmap's zero.
    EXPECT_EQ(Pixel(*pixels, 2, 3), kRed);
    EXPECT_EQ(Pixel(*pixels, 9, 10), kRed);
    EXPECT_EQ(Pixel(*pixels, 1, 3), 0u);
    EXPECT_EQ(Pixel(*pixels, 10, 10), 0u);
    EXPECT_EQ(Pixel(*pixels, 9, 11), 0u);
    EXPECT_FALSE(DrawIconEx(dc, 0, 0, nullptr, 8, 8, 0, nullptr, DI_NORMAL));
    DestroyIcon(icon);
}

TEST_F(IconsTest, AnIconDrawnIntoASmallGdiplusBitmapBecomesAGdiBitmapOverWhite)
{
    // Clear, half-transparent red (premultiplied), opaque blue.
    const HICON icon = CreateIconFromPixels(GdiPixels{3, 1, {0x00000000u, 0x80800000u, kBlue}});
    GpBitmap* fromIcon = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromHICON(icon, &fromIcon), Ok);
    // The icon goes before the picture is used, so the GpBitmap has to hold pixels of its own.
    DestroyIcon(icon);
    HBITMAP result = nullptr;
    ASSERT_EQ(GdipCreateHBITMAPFromBitmap(fromIcon, &result, 0xFFFFFFFFu), Ok);
    const auto pixels = BitmapPixels(result);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(Pixel(*pixels, 0, 0), 0xFFFFFFFFu);
    // Premultiplied red 0x80 plus white's 255 * 127 / 255 = 127 gives 255, while green and blue
    // get only the 127 (0x7F). The mask leaves alpha and red to compare exactly.
    EXPECT_EQ(Pixel(*pixels, 1, 0) & 0xFFFF0000u, 0xFFFF0000u) << "red over white";
    // Blue is allowed to be one off, since the blend may round either way.
    EXPECT_NEAR(static_cast<int>(Pixel(*pixels, 1, 0) & 0xFF), 0x7F, 1);
    EXPECT_EQ(Pixel(*pixels, 2, 0), kBlue);

    // As a menu draws a window's icon: a 32-pixel icon into a 16 x 16 bitmap.
    Write("two.ico", TwoSizeIco());
    const auto large = static_cast<HICON>(LoadImageW(nullptr, u"C:\\img\\two.ico", IMAGE_ICON, 32, 32, LR_LOADFROMFILE));
    GpBitmap* picture = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromHICON(large, &picture), Ok);
    GpBitmap* small = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(16, 16, &small), Ok);
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(GdipGetImageGraphicsContext(small, &graphics), Ok);
    EXPECT_EQ(GdipDrawImageRectI(graphics, picture, 0, 0, 16, 16), Ok);
    GdipDeleteGraphics(graphics);
    HBITMAP menuBitmap = nullptr;
    ASSERT_EQ(GdipCreateHBITMAPFromBitmap(small, &menuBitmap, 0xFFFFFFFFu), Ok);
    EXPECT_EQ(BitmapPixels(menuBitmap)->width, 16);
    // The last pixel of the last row shows that the scaled icon fills the whole target and that
    // its edge has not mixed with the white background.
    EXPECT_EQ(Pixel(*BitmapPixels(menuBitmap), 15, 15), kBlue);
    const HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_NE(SelectObject(dc, menuBitmap), nullptr) << "a GDI bitmap like any other";

    for (GpBitmap* bitmap : {fromIcon, picture, small}) {
        GdipDisposeImage(bitmap);
    }
    // The menu bitmap is still selected into this DC, and GDI does not delete a selected bitmap,
    // so the DC has to go first.
    DeleteMemoryDC(dc);
    EXPECT_TRUE(DeleteObject(result));
    EXPECT_TRUE(DeleteObject(menuBitmap));
    DestroyIcon(large);
    EXPECT_EQ(LiveGdiObjectsForTest(), 0u);
    EXPECT_EQ(LiveIconsForTest(), 0u);
    // The handle's value is still at hand, but its icon was destroyed above, so it is refused like
    // an unknown one.
    EXPECT_EQ(GdipCreateBitmapFromHICON(icon, &fromIcon), InvalidParameter) << "destroyed";
}

TEST_F(IconsTest, ExecutablesHaveTheIconTheirProcessRecordGives)
{
    Write("editor.ico", TwoSizeIco());
    VirtualDesktop desktop;
    DesktopProcess editor;
    editor.id = 40;
    editor.image = "C:\\Apps\\Editor.exe";
    editor.icon = "C:\\img\\editor.ico";
    // Copied from the editor's record and then stripped of its icon, so that having no icon file
    // is the difference that counts.
    DesktopProcess plain = editor;
    plain.id = 41;
    plain.image = "C:\\Apps\\Plain.exe";
    plain.icon.clear();
    desktop.processes = {editor, plain};
    ASSERT_TRUE(SetCurrentDesktop(desktop));

    SHFILEINFOW info;
    // The path differs from the process record in case alone and must still match it.
    ASSERT_NE(SHGetFileInfoW(u"c:\\apps\\EDITOR.EXE", 0, &info, sizeof info, SHGFI_ICON | SHGFI_SMALLICON), 0u);
    ASSERT_NE(info.hIcon, nullptr);
    EXPECT_EQ(IconPixels(info.hIcon)->width, SmallIconSize);
    EXPECT_EQ(Pixel(*IconPixels(info.hIcon), 8, 8), kRed) << "the 16-pixel image";
    EXPECT_EQ(LiveIconsForTest(), 1u) << "the caller's to destroy";
    EXPECT_TRUE(DestroyIcon(info.hIcon));

    for (const char16_t* path : {u"C:\\Apps\\Plain.exe", u"C:\\Apps\\Unknown.exe"}) {
        EXPECT_EQ(SHGetFileInfoW(path, 0, &info, sizeof info, SHGFI_ICON | SHGFI_SMALLICON), 0u);
        // The structure still holds the destroyed handle from the call above, so null here shows
        // that a failing call clears it.
        EXPECT_EQ(info.hIcon, nullptr);
    }
    // A structure size one byte short is refused even though the path has an icon.
    EXPECT_EQ(SHGetFileInfoW(u"C:\\Apps\\Editor.exe", 0, &info, sizeof info - 1, SHGFI_ICON), 0u);
}

TEST_F(IconsTest, DesktopWindowsAnswerWmGetIconWithASharedIconFromTheirFile)
{
    Write("notes.ico", TwoSizeIco());
    VirtualDesktop desktop;
    desktop.processes.emplace_back().id = 40;
    DesktopWindow withIcon;
    withIcon.handle = desktop.NextHandle();
    withIcon.className = "Notes";
    withIcon.style = 0x10000000u;
    withIcon.processId = 40;
    withIcon.icon = "C:\\img\\notes.ico";
    desktop.windows.push_back(withIcon);
    DesktopWindow without = withIcon;
    // Set by hand, as the copy would otherwise share the first window's handle.
    without.handle = withIcon.handle + 4;
    without.icon.clear();
    desktop.windows.push_back(without);
    ASSERT_TRUE(SetCurrentDesktop(desktop));

    const auto window = reinterpret_cast<HWND>(withIcon.handle);
    const auto small = reinterpret_cast<HICON>(SendMessage(window, WM_GETICON, ICON_SMALL, 0));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(IconPixels(small)->width, SmallIconSize);
    // Asking again gives the same handle, so repeated queries do not pile up icons.
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessage(window, WM_GETICON, ICON_SMALL, 0)), small);
    EXPECT_EQ(IconPixels(reinterpret_cast<HICON>(SendMessage(window, WM_GETICON, ICON_BIG, 0)))->width,
              DefaultIconSize);
    EXPECT_EQ(LiveIconsForTest(), 0u) << "the window's, not the caller's";
    // A window without an icon file answers 0; no default icon takes its place.
    EXPECT_EQ(SendMessage(reinterpret_cast<HWND>(without.handle), WM_GETICON, ICON_SMALL, 0), 0);
}

} // namespace
} // namespace Platform
