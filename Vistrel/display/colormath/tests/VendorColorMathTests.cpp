/*
 * Pins down the byte layouts and the reports that the Intel, AMD and NVIDIA colour-math classes
 * make from a conversion matrix. The block tests call BuildDriverConversion and read fields back
 * by byte offset, and for Intel and NVIDIA they also check that the gaps between fields stay zero.
 * Tests that select a colour space initialise the object first and then pick a record by its name.
 * The offsets are the contract here: moving a field breaks a test even when its value is still
 * right.
 */
#include "Vistrel/display/colormath/ATIColorMathDisplay.h"
#include "Vistrel/display/colormath/IntelColorMathDisplay.h"
#include "Vistrel/display/colormath/NVidiaColorMathDisplay.h"
#include "Vistrel/display/colormath/tests/ColorMathTestSupport.h"
#include "Vistrel/display/colorspace/ColorSpaceDataSet.h"

#include <cmath>
#include <cstring>

namespace {

using namespace ColorMathTesting;
using ColorMath::Matrix;

// Copies four bytes instead of casting the pointer, so a field can be read at whatever offset
// without breaking alignment or aliasing rules. The caller must keep offset + 4 within the block.
float SingleAt(const ConversionBlock& block, std::size_t offset)
{
    float v = 0;
    std::memcpy(&v, block.data() + offset, 4);
    return v;
}

std::int32_t IntAt(const ConversionBlock& block, std::size_t offset)
{
    std::int32_t v = 0;
    std::memcpy(&v, block.data() + offset, 4);
    return v;
}

// Every byte outside [from, to) of the listed ranges is zero.
bool ZeroOutside(const ConversionBlock& block, std::initializer_list<std::pair<std::size_t, std::size_t>> used)
{
    for (std::size_t i = 0; i < block.size(); ++i) {
        bool inside = false;
        for (const auto& [from, to] : used) {
            inside = inside || (i >= from && i < to);
        }
        if (!inside && block[i] != 0) {
            return false;
        }
    }
    return true;
}

using VendorColorMathTest = ColorMathTest;

TEST_F(VendorColorMathTest, TheIntelBlockCarriesTheClampedMatrixByColumns)
{
    IntelColorMathDisplay math(display_, kModelId);
    ConversionBlock block{};
    EXPECT_EQ(math.BuildDriverConversion(ColorMath::kIdentity, block), 1);
    EXPECT_EQ(IntAt(block, 16), 1);
    EXPECT_EQ(IntAt(block, 104), 1);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(SingleAt(block, 60 + 4 * i), i % 4 == 0 ? 1.0f : 0.0f) << i;
    }
    // The used bytes are a flag at 16, nine singles at 60 to 95 and a second flag at 104; a stray
    // write into the gaps fails here.
    EXPECT_TRUE(ZeroOutside(block, {{16, 20}, {60, 96}, {104, 108}}));

    // Entries are limited to 0..1 and then laid out by columns: the first column 0.1, 0.4, 1.3
    // comes out as 0.1, 0.4, 1, and the -0.2 at the top of the third becomes 0. The block is
    // reused, so this build has to overwrite the identity left by the first.
    EXPECT_EQ(math.BuildDriverConversion({0.1, 0.2, -0.2, 0.4, 0.5, 0.6, 1.3, 0.8, 0.9}, block), 1);
    const float columns[9] = {0.1f, 0.4f, 1.0f, 0.2f, 0.5f, 0.8f, 0.0f, 0.6f, 0.9f};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(SingleAt(block, 60 + 4 * i), columns[i]) << i;
    }
}

TEST_F(VendorColorMathTest, TheNvidiaBlockCarriesAnIdentityAndTheTranspose)
{
    NVidiaColorMathDisplay math(display_, kModelId);
    ConversionBlock block{};
    EXPECT_EQ(math.BuildDriverConversion({0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9}, block), 1);
    EXPECT_EQ(IntAt(block, 16), 0x200A0);
    EXPECT_EQ(IntAt(block, 20), 3);
    EXPECT_EQ(IntAt(block, 24), 3);
    EXPECT_EQ(IntAt(block, 36), 1);
    EXPECT_EQ(IntAt(block, 88), 1);
    // Both matrices are three rows of four singles whose fourth entry is 0, one at bytes 40 to 87
    // and one at 92 to 139, with the flag at 88 between them. The input row 0.1, 0.2, 0.3 lands in
    // entries 0, 4 and 8 of the second.
    const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    const float transposed[12] = {0.1f, 0.4f, 0.7f, 0, 0.2f, 0.5f, 0.8f, 0, 0.3f, 0.6f, 0.9f, 0};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(SingleAt(block, 40 + 4 * i), identity[i]) << i;
        EXPECT_EQ(SingleAt(block, 92 + 4 * i), transposed[i]) << i;
    }
    EXPECT_TRUE(ZeroOutside(block, {{16, 28}, {36, 140}}));
}

TEST_F(VendorColorMathTest, NvidiaReportsTheConversionWithTheWhite)
{
    NVidiaColorMathDisplay math(display_, kModelId);
    ASSERT_EQ(math.Initialize(0), 1);
    BYTE out[96];
    // The pattern makes two things visible: a refused call leaves the buffer's start alone, and
    // the tail of an accepted one is really written as zero.
    std::memset(out, 0xAB, sizeof out);
    // 72 bytes would hold the nine doubles but not the white that follows them, so the call is
    // refused.
    EXPECT_FALSE(math.GetConversionMatrix(out, 72));
    EXPECT_EQ(out[0], 0xAB);
    ASSERT_TRUE(math.GetConversionMatrix(out, sizeof out));
    double matrix[9];
    std::memcpy(matrix, out, sizeof matrix);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(matrix[i], i % 4 == 0 ? 1.0 : 0.0);
    }
    float white[3];
    std::memcpy(white, out + 72, sizeof white);
    EXPECT_EQ(white[0], 0.95047f);
    EXPECT_EQ(white[1], 1.0f);
    EXPECT_EQ(white[2], 1.08883f);
    // Nine doubles and three singles end at 72 + 12 = 84; the remaining twelve bytes of the report
    // are zero.
    for (int i = 84; i < 96; ++i) {
        EXPECT_EQ(out[i], 0) << i;
    }
}

TEST_F(VendorColorMathTest, AmdReportsTheGamutOfTheConversionAndADefaultWhite)
{
    LayTable(Table());
    ATIColorMathDisplay math(display_, kModelId);
    ASSERT_EQ(math.Initialize(0), 1);
    float out[8] = {};
    // The size counts bytes: the report is eight singles, 32 bytes, and 16 would hold only half of
    // it.
    EXPECT_FALSE(math.GetConversionMatrix(out, 16));
    ASSERT_TRUE(math.GetConversionMatrix(out, sizeof out));
    // The default white in XYZ gives these coordinates: 0.9501975 / (0.9501975 + 1 + 1.0865473) =
    // 0.3129.
    EXPECT_NEAR(out[6], 0.3129, 1e-6);
    EXPECT_NEAR(out[7], 0.3293, 1e-6);
    EXPECT_EQ(math.WhiteXyz(), (std::array<float, 3>{0.9501975f, 1.0f, 1.0865473f}));
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(out[i], kSrgb[i], 1e-3) << i;
    }
}

TEST_F(VendorColorMathTest, SelectColorSpaceTakesTheRecordsMatrixAndAnUnknownNameNothing)
{
    auto table = Table();
    table.Space(0, "Warm", {0.9, 0.1, 0, 0, 0.8, 0.2, 0, 0, 0.7});
    LayTable(table);
    IntelColorMathDisplay intel(display_, kModelId);
    ATIColorMathDisplay amd(display_, kModelId);
    NVidiaColorMathDisplay nvidia(display_, kModelId);
    const ColorMath::MatrixF warm = {0.9f, 0.1f, 0, 0, 0.8f, 0.2f, 0, 0, 0.7f};
    for (ColorMathDisplay* math : std::initializer_list<ColorMathDisplay*>{&intel, &amd, &nvidia}) {
        ASSERT_EQ(math->Initialize(0), 1);
        math->SelectColorSpace("Warm");
        // The bare name selects nothing; a record is found only under its full key with the
        // ColorProfileData_ prefix.
        EXPECT_EQ(math->CurrentConversion(), ColorMath::kIdentityF);
        math->SelectColorSpace("ColorProfileData_Warm");
        EXPECT_EQ(math->CurrentConversion(), warm);
        // A failed lookup keeps the conversion chosen before and does not fall back to the
        // identity.
        math->SelectColorSpace("ColorProfileData_Missing");
        EXPECT_EQ(math->CurrentConversion(), warm);
    }
}

TEST_F(VendorColorMathTest, AmdTakesTheWhiteOfTheRecord)
{
    LayTable(Table());
    ATIColorMathDisplay math(display_, kModelId);
    ASSERT_EQ(math.Initialize(0), 1);
    ColorSpaceEntry entry;
    // The first nine values are the matrix and the last three the white in XYZ, here 0.95047 /
    // 3.0393 = 0.3127 for x and 1 / 3.0393 = 0.3290 for y.
    entry.gamut = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0.95047f, 1.0f, 1.08883f};
    auto* set = math.ColorSpaceData();
    set->colorProfileRecords["D65"] = entry;
    math.SelectColorSpace("D65");
    EXPECT_NEAR(math.WhiteXy()[0], 0.3127, 5e-5);
    EXPECT_NEAR(math.WhiteXy()[1], 0.3290, 5e-5);
    // A record without light leaves no white; the report falls back to its default.
    entry.gamut[9] = entry.gamut[10] = entry.gamut[11] = 0;
    set->colorProfileRecords["Dark"] = entry;
    math.SelectColorSpace("Dark");
    float out[8] = {};
    ASSERT_TRUE(math.GetConversionMatrix(out, sizeof out));
    EXPECT_NEAR(out[6], 0.3129, 1e-6);
}

TEST_F(VendorColorMathTest, TheAmdBlockHoldsTruncatedCoordinatesAndZerosWithoutPrimaries)
{
    ATIColorMathDisplay math(display_, kModelId);
    ASSERT_EQ(math.Initialize(0), 1);
    ASSERT_EQ(math.PrimarySource(), ATIColorMathDisplay::kRec709Source);
    ConversionBlock block{};
    ASSERT_EQ(math.BuildDriverConversion(ColorMath::kIdentity, block), 1);
    EXPECT_EQ(IntAt(block, 0), 1);
    EXPECT_EQ(IntAt(block, 16), 3);
    EXPECT_EQ(IntAt(block, 20), 16);
    EXPECT_EQ(IntAt(block, 24), 16);
    // 0.64 in single precision lies just below it: truncation gives 6399.
    const std::int32_t coordinates[8] = {3127, 3290, 6399, 3300, 3000, 6000, 1500, 600};
    for (int i = 0; i < 8; ++i) {
        // Coordinates are stored as ten-thousandths, white first, then red, green and blue. The
        // tolerance of 1 allows for truncation; only red x is pinned exactly below.
        EXPECT_NEAR(IntAt(block, 28 + 4 * i), coordinates[i], 1) << i;
    }
    EXPECT_EQ(IntAt(block, 36), 6399);

    for (int source : {0, 7}) {
        EXPECT_EQ(math.SetPrimarySource(source), 1);
        // Filling the block beforehand proves that the zeros are written by the failing build and
        // are not left over from an empty block.
        block.fill(0xEE);
        EXPECT_EQ(math.BuildDriverConversion(ColorMath::kIdentity, block), 0) << source;
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(IntAt(block, 28 + 4 * i), 0) << source << " " << i;
        }
    }
    IntelColorMathDisplay intel(display_, kModelId);
    EXPECT_EQ(intel.SetPrimarySource(0x20), 0);
}

TEST_F(VendorColorMathTest, EveryVendorRestoresTheIdentityRamp)
{
    IntelColorMathDisplay intel(display_, kModelId);
    ATIColorMathDisplay amd(display_, kModelId);
    NVidiaColorMathDisplay nvidia(display_, kModelId);
    std::uint32_t count = 0;
    for (ColorMathDisplay* math : std::initializer_list<ColorMathDisplay*>{&intel, &amd, &nvidia}) {
        ASSERT_EQ(math->Initialize(0), 1);
        EXPECT_EQ(math->RestoreGammaRamp(), 1);
        // The three objects drive the same display, so its count carries over from one to the next
        // and must rise by exactly one for each restore.
        EXPECT_EQ(Platform::GammaRampSetCount("\\\\.\\Display1"), ++count);
        EXPECT_EQ(Platform::LastGammaRamp("\\\\.\\Display1"), Platform::IdentityGammaRamp());
    }
}

} // namespace
