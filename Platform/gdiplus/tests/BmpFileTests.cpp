/*
 * Checks BMP decoding first on bytes built in memory, then through the GDI+ and LoadImageW calls
 * that read files. One small valid picture is the base for nearly everything: the damage cases
 * each alter a fresh copy and expect a refusal, and the file tests write it, whole and damaged,
 * below the test's state root. The expected pixels are premultiplied ARGB with the top row first,
 * whatever the order of rows in the file.
 */
#include "Platform/gdiplus/BmpFile.h"

#include "Platform/core/LastError.h"
#include "Platform/gdiplus/GdiSurfaces.h"
#include "Platform/gdiplus/GdiplusImages.h"
#include "Platform/gdiplus/Icons.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace Platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the low byte first, as BMP fields are stored; `at` and the byte after it must already
// exist, as nothing here grows the vector.
void PutWord(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}
void PutDword(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    PutWord(bytes, at, value & 0xFFFF);
    PutWord(bytes, at + 2, value >> 16);
}

// 3 x 2 at 24 bits (rows padded to 12 bytes), bottom-up: the top row red,
// green, blue; the bottom row white, black, grey.
Bytes ThreeByTwo()
{
    // File header, info header and two rows of 12 bytes: 78 in all, with the pixels from 54.
    Bytes bytes(14 + 40 + 2 * 12, 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    PutDword(bytes, 2, static_cast<std::uint32_t>(bytes.size()));
    PutDword(bytes, 10, 54);
    PutDword(bytes, 14, 40);
    PutDword(bytes, 18, 3);
    PutDword(bytes, 22, 2);
    PutWord(bytes, 26, 1);
    PutWord(bytes, 28, 24);
    // Each row has 3 * 3 = 9 bytes of colour and 3 of padding, so the image size is 24 and the
    // second row starts at 54 + 12 = 66.
    PutDword(bytes, 34, 24);
    const std::uint8_t bottom[] = {255, 255, 255, 0, 0, 0, 128, 128, 128}; // BGR
    const std::uint8_t top[] = {0, 0, 255, 0, 255, 0, 255, 0, 0};
    std::copy(std::begin(bottom), std::end(bottom), bytes.begin() + 54);
    std::copy(std::begin(top), std::end(top), bytes.begin() + 66);
    return bytes;
}

TEST(BmpFile, AnUncompressedPictureIsReadTopRowFirst)
{
    const Bytes bytes = ThreeByTwo();
    const auto pixels = DecodeBmpFile(bytes);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->width, 3);
    EXPECT_EQ(pixels->height, 2);
    EXPECT_EQ(pixels->argb, (std::vector<std::uint32_t>{0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu,
                                                         0xFF000000u, 0xFF808080u}));
}

TEST(BmpFile, ThirtyTwoBitsTopDownAndAlphaFromBitFields)
{
    // 1 x 2, top-down, a V5 header naming an alpha mask.
    Bytes bytes(14 + 124 + 8, 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    // The pixels follow the 14 + 124 bytes of headers.
    PutDword(bytes, 10, 138);
    PutDword(bytes, 14, 124);
    PutDword(bytes, 18, 1);
    // A negative height marks rows stored top first.
    PutDword(bytes, 22, static_cast<std::uint32_t>(-2));
    PutWord(bytes, 26, 1);
    PutWord(bytes, 28, 32);
    PutDword(bytes, 30, 3);
    // The red, green, blue and alpha masks, which compression 3 (bit fields) calls for.
    PutDword(bytes, 54, 0x00FF0000u);
    PutDword(bytes, 58, 0x0000FF00u);
    PutDword(bytes, 62, 0x000000FFu);
    PutDword(bytes, 66, 0xFF000000u);
    PutDword(bytes, 138, 0x80FF0000u); // half-transparent red, the top row
    PutDword(bytes, 142, 0xFF0000FFu);
    const auto pixels = DecodeBmpFile(bytes);
    ASSERT_TRUE(pixels);
    // Red is premultiplied: 255 * 128 / 255 = 128, so 0x80FF0000 becomes 0x80800000. The opaque
    // blue pixel stays as it was.
    EXPECT_EQ(pixels->argb, (std::vector<std::uint32_t>{0x80800000u, 0xFF0000FFu}));
}

// One way to spoil the valid picture. The name becomes part of the test's name, so it must be
// unique and made of letters, digits or underscores.
struct Damage {
    const char* name;
    std::function<void(Bytes&)> apply;
};

class DamagedBmp : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedBmp, IsRefused)
{
    Bytes bytes = ThreeByTwo();
    GetParam().apply(bytes);
    EXPECT_FALSE(DecodeBmpFile(bytes));
}

// Several values sit at a limit. Pixels at 60 would end at 84, past the 78 bytes, while 0xFFFFFFF0
// + 24 wraps to 8 in 32 bits and would seem to fit. The height 0x80000000 has no positive
// counterpart in 32 bits. Four pixels at 32 bits need rows of 16 bytes, 32 in all where 24 exist.
// Two colour table entries take 8 bytes and would reach 62, over the pixels at 54. The shortened
// files set their size field to 0, so that it does not claim more bytes than are left.
INSTANTIATE_TEST_SUITE_P(
    EveryField, DamagedBmp,
    ::testing::Values(
        Damage{"NoSignature", [](Bytes& b) { b[1] = 'A'; }},
        Damage{"FileSizeBeyondTheBytes", [](Bytes& b) { PutDword(b, 2, 200); }},
        Damage{"ReservedWordSet", [](Bytes& b) { PutWord(b, 6, 1); }},
        Damage{"SecondReservedWordSet", [](Bytes& b) { PutWord(b, 8, 1); }},
        Damage{"PixelsBeforeTheHeaders", [](Bytes& b) { PutDword(b, 10, 40); }},
        Damage{"PixelsPastTheEnd", [](Bytes& b) { PutDword(b, 10, 60); }},
        Damage{"PixelsFarPastTheEnd", [](Bytes& b) { PutDword(b, 10, 0xFFFFFFF0u); }},
        Damage{"CoreHeader", [](Bytes& b) { PutDword(b, 14, 12); }},
        Damage{"HeaderLargerThanTheFile", [](Bytes& b) { PutDword(b, 14, 124); }},
        Damage{"NoWidth", [](Bytes& b) { PutDword(b, 18, 0); }},
        Damage{"NegativeWidth", [](Bytes& b) { PutDword(b, 18, static_cast<std::uint32_t>(-3)); }},
        Damage{"HugeWidth", [](Bytes& b) { PutDword(b, 18, 0x7FFFFFFFu); }},
        Damage{"NoHeight", [](Bytes& b) { PutDword(b, 22, 0); }},
        Damage{"SmallestHeight", [](Bytes& b) { PutDword(b, 22, 0x80000000u); }},
        Damage{"TallerThanThePixels", [](Bytes& b) { PutDword(b, 22, 3); }},
        Damage{"TwoPlanes", [](Bytes& b) { PutWord(b, 26, 2); }},
        Damage{"EightBits", [](Bytes& b) { PutWord(b, 28, 8); }},
        Damage{"ThirtyTwoBitsNeedLongerRows", [](Bytes& b) { PutWord(b, 28, 32); PutDword(b, 18, 4); }},
        Damage{"RunLengthCompressed", [](Bytes& b) { PutDword(b, 30, 1); }},
        Damage{"BitFieldsAtTwentyFourBits", [](Bytes& b) { PutDword(b, 30, 3); }},
        Damage{"ImageSizeTooSmall", [](Bytes& b) { PutDword(b, 34, 12); }},
        Damage{"ColourTableTooLarge", [](Bytes& b) { PutDword(b, 46, 257); }},
        Damage{"MoreImportantColoursThanColours", [](Bytes& b) { PutDword(b, 50, 1); }},
        Damage{"ColourTableOverThePixels", [](Bytes& b) { PutDword(b, 46, 2); }},
        Damage{"CutShort", [](Bytes& b) { b.resize(70); PutDword(b, 2, 0); }},
        Damage{"OnlyTheFileHeader", [](Bytes& b) { b.resize(14); PutDword(b, 2, 0); }}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

class BmpFileLoadingTest : public Testing::PlatformTest {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(Root() / "drive_c" / "img");
        Write("deskpart_popup_off.bmp", ThreeByTwo());
        Bytes damaged = ThreeByTwo();
        // Eight bits per pixel keeps the BM signature, so the file gets past the signature check
        // and fails only in decoding.
        PutWord(damaged, 28, 8);
        Write("damaged.bmp", damaged);
    }
    void Write(const std::string& name, const Bytes& bytes)
    {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a test opens it.
        std::ofstream(Root() / "drive_c" / "img" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

TEST_F(BmpFileLoadingTest, GdiplusReadsABmpAndRefusesADamagedOne)
{
    using namespace Gdiplus;
    GpBitmap* bitmap = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromFile(u"C:\\img\\deskpart_popup_off.bmp", &bitmap), Ok);
    UINT width = 0;
    EXPECT_EQ(GdipGetImageWidth(bitmap, &width), Ok);
    EXPECT_EQ(width, 3u);
    std::uint32_t pixel = 0;
    // Column 2 of row 1 is the grey at the end of the bottom row, which the file stores first.
    EXPECT_EQ(GdipBitmapGetPixel(bitmap, 2, 1, &pixel), Ok);
    EXPECT_EQ(pixel, 0xFF808080u);
    GdipDisposeImage(bitmap);
    EXPECT_EQ(GdipCreateBitmapFromFile(u"C:\\img\\damaged.bmp", &bitmap), UnknownImageFormat);
    // The pointer still held the disposed bitmap, so this shows that a failed call sets it to
    // null.
    EXPECT_EQ(bitmap, nullptr);
}

TEST_F(BmpFileLoadingTest, LoadImageGivesABitmapOfTheFileOrOfTheSizeAsked)
{
    // A size of 0 x 0 without LR_DEFAULTSIZE asks for the file's own size.
    const auto own = static_cast<HBITMAP>(
        LoadImageW(nullptr, u"C:\\img\\deskpart_popup_off.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    ASSERT_NE(own, nullptr);
    const auto pixels = BitmapPixels(own);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(std::make_pair(pixels->width, pixels->height), std::make_pair(3, 2));
    EXPECT_EQ(pixels->argb[0], 0xFFFF0000u);
    EXPECT_TRUE(DeleteObject(own));

    const auto sized = static_cast<HBITMAP>(
        LoadImageW(nullptr, u"C:\\img\\deskpart_popup_off.bmp", IMAGE_BITMAP, 6, 4, LR_LOADFROMFILE));
    ASSERT_NE(sized, nullptr);
    EXPECT_EQ(BitmapPixels(sized)->width, 6);
    EXPECT_TRUE(DeleteObject(sized));

    EXPECT_EQ(LoadImageW(nullptr, u"C:\\img\\damaged.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    // Both failures return null; only the last error tells a damaged file from a missing one.
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    EXPECT_EQ(LoadImageW(nullptr, u"C:\\img\\none.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

} // namespace
} // namespace Platform
