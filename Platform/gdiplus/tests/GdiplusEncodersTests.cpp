/*
 * Lists the image encoders, saves bitmaps as PNG and checks both the returned status and what is
 * left on disk. Paths go to the API in Windows form, while the tests look at the same files
 * through their host path under the test root. A successful save is proved by loading the file
 * again and comparing pixels; a failed one by finding the older file unchanged. Two test switches
 * force the failures that ordinary input cannot cause.
 */
#include "Platform/gdiplus/GdiplusEncoders.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/files/FileSystem.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Platform::Gdiplus {
namespace {

class GdiplusEncodersTest : public Testing::PlatformTest {
protected:
    void SetUp() override
    {
        // The drive_c folder under the root is what the API sees as C:, and copy_file does not
        // create folders, so this comes first.
        std::filesystem::create_directories(Root() / "drive_c" / "img");
        std::filesystem::copy_file(GDIPLUS_TEST_DATA "/two_by_three.png", Root() / "drive_c" / "img" / "two_by_three.png");
    }

    std::filesystem::path Host(const char* name) const { return Root() / "drive_c" / "img" / name; }

    // Follows the two-step protocol of the API: ask for the count and byte size, allocate, then
    // fetch with exactly those numbers.
    static std::vector<ImageCodecInfo> Encoders()
    {
        UINT count = 0, size = 0;
        EXPECT_EQ(GdipGetImageEncodersSize(&count, &size), Ok);
        EXPECT_EQ(size, count * sizeof(ImageCodecInfo));
        std::vector<ImageCodecInfo> list(count);
        // With no encoders the vector is empty and its data pointer may be null, so the second
        // call is left out.
        if (count != 0) {
            EXPECT_EQ(GdipGetImageEncoders(count, size, list.data()), Ok);
        }
        return list;
    }

    // Returns the pixels row by row, so (x, y) is at y * width + x. For the 2-pixel-wide fixture,
    // element 1 is (1, 0).
    static std::vector<std::uint32_t> Pixels(GpBitmap* bitmap)
    {
        UINT width = 0, height = 0;
        EXPECT_EQ(GdipGetImageWidth(bitmap, &width), Ok);
        EXPECT_EQ(GdipGetImageHeight(bitmap, &height), Ok);
        std::vector<std::uint32_t> pixels;
        for (UINT y = 0; y < height; ++y) {
            for (UINT x = 0; x < width; ++x) {
                std::uint32_t argb = 0;
                EXPECT_EQ(GdipBitmapGetPixel(bitmap, static_cast<INT>(x), static_cast<INT>(y), &argb), Ok);
                pixels.push_back(argb);
            }
        }
        return pixels;
    }
};

TEST_F(GdiplusEncodersTest, TheListHoldsThePngEncoderAndRefusesAMismatchedBuffer)
{
    const auto list = Encoders();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(std::u16string(list[0].MimeType), u"image/png");
    EXPECT_EQ(list[0].Clsid, PngEncoderClsid);
    EXPECT_EQ(list[0].FormatID, ImageFormatPNG);

    ImageCodecInfo info{};
    // One byte short of a single entry. The size must match exactly, so nothing may be written
    // into the small buffer.
    EXPECT_EQ(GdipGetImageEncoders(1, sizeof(info) - 1, &info), GenericError);
    // Here size and count agree with each other but not with the single encoder there is, so the
    // call has to refuse before it fills a second entry that info has no room for.
    EXPECT_EQ(GdipGetImageEncoders(2, 2 * sizeof(info), &info), GenericError);
    EXPECT_EQ(GdipGetImageEncoders(1, sizeof(info), nullptr), InvalidParameter);
    UINT count = 0;
    EXPECT_EQ(GdipGetImageEncodersSize(&count, nullptr), InvalidParameter);
}

TEST_F(GdiplusEncodersTest, ASavedPngReadsBackWithItsPixelsAndReplacesTheOldFile)
{
    // The old content is not an image, so the load below can succeed only if the save really
    // replaced it. The temporary stream closes at the end of this statement, before the save.
    std::ofstream(Host("copy.png")) << "an older file";
    GpBitmap* source = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromFile(u"C:\\img\\two_by_three.png", &source), Ok);
    EXPECT_EQ(GdipSaveImageToFile(source, u"C:\\img\\copy.png", &PngEncoderClsid, nullptr), Ok);

    GpBitmap* copy = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromFile(u"C:\\img\\copy.png", &copy), Ok);
    EXPECT_EQ(Pixels(copy), Pixels(source));
    EXPECT_EQ(Pixels(copy)[1], 0x80000080u) << "half-transparent blue survives the round trip";
    GdipDisposeImage(copy);
    GdipDisposeImage(source);
}

TEST_F(GdiplusEncodersTest, AFailedSaveWritesNothingAndKeepsTheOldFile)
{
    std::ofstream(Host("kept.png")) << "an older file";
    GpBitmap* bitmap = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(4, 4, &bitmap), Ok);
    // Any GUID that differs from the PNG encoder's will do.
    const GUID unknown{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};

    struct Case {
        const char* name;
        const char16_t* path;
        const GUID* encoder;
        Status expected;
    };
    const Case cases[] = {
        {"unknown encoder", u"C:\\img\\kept.png", &unknown, UnknownImageFormat},
        {"no encoder", u"C:\\img\\kept.png", nullptr, InvalidParameter},
        {"path leaving the root", u"C:\\img\\..\\..\\..\\kept.png", &PngEncoderClsid, Win32Error},
        {"missing folder", u"C:\\none\\kept.png", &PngEncoderClsid, Win32Error},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GdipSaveImageToFile(bitmap, c.path, c.encoder, nullptr), c.expected) << c.name;
    }
    // Makes the write itself fail although path and encoder are valid. The check in between is an
    // EXPECT, which does not leave the test, so the switch is always turned off again.
    SetAtomicWriteFaultForTest(true);
    EXPECT_EQ(GdipSaveImageToFile(bitmap, u"C:\\img\\kept.png", &PngEncoderClsid, nullptr), Win32Error);
    SetAtomicWriteFaultForTest(false);

    // Checked once after all the failures, since any one of them that touched the file would show
    // here.
    EXPECT_EQ(ReadWholeFile(Host("kept.png")), "an older file");
    // Saving must not create the missing folder as a side effect.
    EXPECT_FALSE(std::filesystem::exists(Root() / "drive_c" / "none"));
    GdipDisposeImage(bitmap);
}

TEST_F(GdiplusEncodersTest, WithoutThePngEncoderNothingIsListedOrSavedUntilTheReset)
{
    SetPngEncoderAbsentForTest(true);
    EXPECT_TRUE(Encoders().empty());
    GpBitmap* bitmap = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(2, 2, &bitmap), Ok);
    // An encoder that is absent gives the same status as one that was never known.
    EXPECT_EQ(GdipSaveImageToFile(bitmap, u"C:\\img\\none.png", &PngEncoderClsid, nullptr), UnknownImageFormat);
    EXPECT_FALSE(std::filesystem::exists(Host("none.png")));

    // The reset also clears the test switch, so the encoder is back without a call to turn it on.
    ResetProcessState();
    EXPECT_EQ(Encoders().size(), 1u);
    GdipDisposeImage(bitmap);
}

} // namespace
} // namespace Platform::Gdiplus
