/*
 * Exercises the display colour maths through the Intel class, from loading colour-space data to
 * the matrices, white points, gamma ramps and profile values that come out of it. Most tests lay a
 * table in the program folder, call Initialize, and then compare the object's state or the ramps
 * recorded by the simulated platform. The data must be laid before Initialize, which is what loads
 * it. The math object is made on first use, so a test that wants a new one resets the pointer.
 */
#include "Vistrel/display/colormath/IntelColorMathDisplay.h"
#include "Vistrel/display/colormath/tests/ColorMathTestSupport.h"
#include "Vistrel/display/colorspace/ColorSpaceDataSet.h"

#include <cmath>

namespace {

using namespace ColorMathTesting;
using ColorMath::Matrix;

// Twelve adapted matrices: eleven illuminants and the panel's native white at index 11.
bool AllFinite(const ColorMathDisplay& math)
{
    for (std::size_t k = 0; k < 12; ++k) {
        if (!ColorMath::IsFinite(math.NativeAdapted(k))) {
            return false;
        }
    }
    for (const auto* m : {&math.SrgbEmulation(), &math.AdobeRgbEmulation()}) {
        for (float v : *m) {
            if (!std::isfinite(v)) {
                return false;
            }
        }
    }
    return true;
}

class ColorMathDisplayTest : public ColorMathTest {
protected:
    // Created on demand, so after math_.reset() the next call returns a new object. References
    // taken from the old one are dead by then.
    IntelColorMathDisplay& Math()
    {
        if (!math_) {
            math_ = std::make_unique<IntelColorMathDisplay>(display_, kModelId);
        }
        return *math_;
    }
    std::unique_ptr<IntelColorMathDisplay> math_;
};

TEST_F(ColorMathDisplayTest, SrgbPrimariesGiveTheTabulatedMatrix)
{
    ASSERT_TRUE(Math().BuildRgbToXyz({0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, 0.3127f, 0.329f}));
    // Each row adds up to one component of the white, which the two sums below check: 0.3127 /
    // 0.329 = 0.9505 for X and 0.3583 / 0.329 = 1.0891 for Z.
    const Matrix expected = {0.4124, 0.3576, 0.1805, 0.2126, 0.7152, 0.0722, 0.0193, 0.1192, 0.9505};
    const Matrix& m = Math().WorkMatrix();
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(m[i], expected[i], 5e-5) << i;
    }
    EXPECT_NEAR(m[0] + m[1] + m[2], 0.9505, 5e-5);
    EXPECT_NEAR(m[6] + m[7] + m[8], 1.0891, 5e-5);
}

TEST_F(ColorMathDisplayTest, InitializeWaitsForEverySourceAndLeavesNoLoaderRunning)
{
    struct Case {
        const char* name;
        std::function<void()> lay;
        BYTE available;
    };
    // Same table under another model id, so only the id can make the data unavailable.
    auto other = Table();
    other.Text(0, "XYZ0001");
    const Case cases[] = {
        {"no colour-space data", [] {}, 0},
        {"a table for the panel", [] { LayTable(Table()); }, 1},
        {"a table for another panel", [&] { LayTable(other); }, 0},
        {"a gm file", [] { Lay("gm_1.ini", "[Gamuts]\n1=sRGB\n"); }, 1},
    };
    for (const auto& c : cases) {
        // Clears what the previous case laid; a leftover table would make the next case find data
        // of its own accord.
        std::filesystem::remove_all(ProgramFolder());
        c.lay();
        math_.reset();
        // Initialize returns 1 even without data; whether any was found shows only in
        // HasColorSpaceData.
        ASSERT_EQ(Math().Initialize(0), 1) << c.name;
        ColorSpaceDataSet* set = Math().ColorSpaceData();
        ASSERT_NE(set, nullptr) << c.name;
        // A thread that is no longer joinable has been joined, so the loaded data can be read
        // without racing the loader.
        EXPECT_FALSE(set->loaderThread.joinable()) << c.name;
        EXPECT_EQ(Math().HasColorSpaceData(), c.available) << c.name;
        // Again: the old set goes, a fresh one is loaded.
        ASSERT_EQ(Math().Initialize(0), 1) << c.name;
        EXPECT_FALSE(Math().ColorSpaceData()->loaderThread.joinable()) << c.name;
    }
}

TEST_F(ColorMathDisplayTest, AnSrgbPanelEmulatesSrgbUnchangedAndAdobeRgbWider)
{
    LayTable(Table());
    ASSERT_EQ(Math().Initialize(0), 1);
    for (int i = 0; i < 9; ++i) {
        // The panel has the sRGB primaries itself, so the emulation is the identity up to rounding
        // in the matrices, hence the tolerance. The current conversion is compared exactly, as
        // Initialize alone selects no emulation.
        EXPECT_NEAR(Math().SrgbEmulation()[i], ColorMath::kIdentityF[i], 3e-4) << i;
        EXPECT_EQ(Math().CurrentConversion()[i], ColorMath::kIdentityF[i]);
    }
    const auto& adobe = Math().AdobeRgbEmulation();
    // Entry 1 is the share of green input in red output. It is negative because the Adobe RGB
    // green lies outside the sRGB triangle, and the panel would have to take red away to reach it.
    EXPECT_NEAR(adobe[1], -0.398, 2e-3);
    EXPECT_NEAR(adobe[4], 1.000, 2e-3);
    EXPECT_NEAR(adobe[7], -0.043, 2e-3);
    EXPECT_EQ(Math().WhiteXyz(), (std::array<float, 3>{0.95047f, 1.0f, 1.08883f}));
    // The panel's white from its own full RGB.
    Math().SetWhiteFromRgb(1, 1, 1);
    EXPECT_NEAR(Math().WhiteXy()[0], 0.3127, 2e-4);
    EXPECT_NEAR(Math().WhiteXy()[1], 0.3290, 2e-4);
}

// Three ways to fail: all coordinates zero, red equal to green so that the matrix is singular, and
// a white with y = 0, which cannot be scaled to Y = 1.
TEST_F(ColorMathDisplayTest, PrimariesThatSpanNoGamutKeepTheIdentity)
{
    const float none[8] = {};
    const float equal[8] = {0.64f, 0.33f, 0.64f, 0.33f, 0.15f, 0.06f, 0.3127f, 0.329f};
    const float darkWhite[8] = {0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, 0.3127f, 0.0f};
    for (const auto* primaries : {&none, &equal, &darkWhite}) {
        LayTable(Table(*primaries));
        // A new object for each table, so that no matrix of the previous case can be mistaken for
        // a result of this one.
        math_.reset();
        ASSERT_EQ(Math().Initialize(0), 1);
        EXPECT_TRUE(AllFinite(Math()));
        // Both emulations are selected, since each must have stayed at the identity and not only
        // the one in force.
        for (int type : {1, 2}) {
            Math().SelectConversion(type);
            EXPECT_EQ(Math().CurrentConversion(), ColorMath::kIdentityF) << type;
        }
        EXPECT_EQ(Math().NativeAdapted(ColorMath::kD65Index), ColorMath::kIdentity);
        Math().SetWhiteFromRgb(1, 1, 1);
        EXPECT_TRUE(std::isfinite(Math().WhiteXy()[0]) && std::isfinite(Math().WhiteXyz()[2]));
    }
}

TEST_F(ColorMathDisplayTest, SelectConversionReadsTheLowByte)
{
    // Primaries wider than sRGB keep the sRGB emulation away from the identity. With an sRGB panel
    // the steps below could hardly tell one selection from another.
    LayTable(Table({0.68f, 0.32f, 0.265f, 0.69f, 0.15f, 0.06f, 0.3127f, 0.329f}));
    ASSERT_EQ(Math().Initialize(0), 1);
    const auto srgb = Math().SrgbEmulation();
    const auto adobe = Math().AdobeRgbEmulation();
    ASSERT_NE(srgb, ColorMath::kIdentityF);
    // The order matters: 3 and 0 each follow an emulation, so the identity must have been
    // restored. 258 is 0x102, whose low byte 2 selects sRGB again.
    const std::pair<int, const ColorMath::MatrixF*> steps[] = {
        {2, &srgb}, {5, &srgb}, {3, &ColorMath::kIdentityF}, {1, &adobe}, {0, &ColorMath::kIdentityF}, {258, &srgb}};
    for (const auto& [type, expected] : steps) {
        Math().SelectConversion(type);
        EXPECT_EQ(Math().CurrentConversion(), *expected) << type;
    }
}

TEST(ColorMathModeClassTest, EveryCodeHasItsClass)
{
    // Indexed by code. Codes 12 and 15 have class 0, the same answer as the out-of-range -1.
    const int classes[] = {2, 3, 5, 1, 2, 2, 3, 4, 2, 3, 6, 5, 0, 7, 8, 0};
    for (int code = 0; code < 16; ++code) {
        EXPECT_EQ(ColorMathDisplay::GetModeClass(code), classes[code]) << code;
    }
    EXPECT_EQ(ColorMathDisplay::GetModeClass(-1), 0);
}

TEST_F(ColorMathDisplayTest, RestoreGammaRampUploadsTheIdentityToTheFirstDisplay)
{
    ASSERT_EQ(Math().Initialize(0), 1);
    // With an empty device name the upload is expected to go to the first display.
    ASSERT_TRUE(Math().DeviceName().empty());
    EXPECT_EQ(Math().RestoreGammaRamp(), 1);
    const auto ramp = Platform::LastGammaRamp("\\\\.\\Display1");
    ASSERT_TRUE(ramp);
    EXPECT_EQ(Platform::GammaRampSetCount("\\\\.\\Display1"), 1u);
    for (const auto& channel : *ramp) {
        EXPECT_EQ(channel[0], 0);
        // The identity ramp spreads 8 bits over 16 by a factor of 257: 128 * 257 = 32896 and 255 *
        // 257 = 65535.
        EXPECT_EQ(channel[128], 32896);
        EXPECT_EQ(channel[255], 65535);
    }
    Platform::SetGammaDeviceAbsentForTest("\\\\.\\Display1", true);
    // Capturing has to begin before the call, as the failure is reported on standard output as
    // well as by the 0 returned.
    testing::internal::CaptureStdout();
    EXPECT_EQ(Math().RestoreGammaRamp(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Could Not Retrieve Device Context Of The Desktop Window");
}

TEST_F(ColorMathDisplayTest, ARampNeverFilledIsNotUploadedForAnUnknownName)
{
    auto table = Table();
    table.Space(0, "Warm", {1, 0, 0, 0, 1, 0, 0, 0, 1});
    // Arguments are space, channel, entry and value, as the checks on CurrentGammaRamp below show.
    table.Ramp(0, 0, 128, 1234);
    table.Ramp(0, 2, 255, 4321);
    LayTable(table);
    ASSERT_EQ(Math().Initialize(0), 1);
    // No ramp has been filled yet, so the unknown name must not send an empty one to the display;
    // the upload count stays at zero.
    Math().ApplyColorSpaceRamp("Unknown");
    EXPECT_EQ(Platform::GammaRampSetCount("\\\\.\\Display1"), 0u);

    // The space stored as "Warm" is found under its prefixed name.
    Math().ApplyColorSpaceRamp("ColorProfileData_Warm");
    EXPECT_EQ(Platform::GammaRampSetCount("\\\\.\\Display1"), 1u);
    EXPECT_EQ(Math().CurrentGammaRamp()[0][128], 1234);
    EXPECT_EQ(Math().CurrentGammaRamp()[2][255], 4321);
    // Once filled, an unknown name uploads the ramp in force.
    Math().ApplyColorSpaceRamp("Unknown");
    EXPECT_EQ(Platform::GammaRampSetCount("\\\\.\\Display1"), 2u);
    EXPECT_EQ(Platform::LastGammaRamp("\\\\.\\Display1")->at(0)[128], 1234);
}

TEST_F(ColorMathDisplayTest, ResetOutputRestoresTheIdentityAndTheResetModesWhite)
{
    ASSERT_EQ(Math().Initialize(0), 1);
    Math().SetWhiteFromRgb(0.5f, 0.5f, 0.5f);
    // Mode 4 is expected to leave an all-zero white and mode 2 the D65 white. Running 4 first
    // means the D65 values can only come from the second reset.
    Math().SetResetMode(4);
    Math().ResetOutput();
    EXPECT_EQ(Math().WhiteXyz(), (std::array<float, 3>{}));
    Math().SetResetMode(2);
    Math().ResetOutput();
    EXPECT_EQ(Math().WhiteXyz(), (std::array<float, 3>{0.95047f, 1.0f, 1.08883f}));
    EXPECT_EQ(Math().CurrentConversion(), ColorMath::kIdentityF);
    EXPECT_EQ(Platform::LastGammaRamp("\\\\.\\Display1"), Platform::IdentityGammaRamp());
}

TEST_F(ColorMathDisplayTest, ProfileTypesAndValuesComeFromTheRecords)
{
    auto table = Table();
    table.Space(0, "Signed", {1, 0, 0, 0, 1, 0, 0, 0, 1});
    // All 32 bits are set, yet 65535 is expected below: the type is read as an unsigned 16-bit
    // value. It therefore stays distinct from -1, the answer for a name that is not found.
    table.Profile(0, ColorProfileValues::Type, 0xFFFFFFFFu);
    table.Profile(0, ColorProfileValues::redX, 6400);
    LayTable(table);
    ASSERT_EQ(Math().Initialize(0), 1);
    EXPECT_EQ(Math().GetColorProfileType("ColorProfileData_Signed"), 65535);
    // The lookup is case-sensitive.
    EXPECT_EQ(Math().GetColorProfileType("ColorProfileData_signed"), -1);
    EXPECT_EQ(Math().GetColorProfileType("Nothing"), -1);
    // Profile values are looked up by the name after its last "_".
    ColorProfileValues values;
    EXPECT_FALSE(Math().GetColorProfileValues("ColorProfileData_Signed", values));
    auto& ramps = Math().ColorSpaceData()->gammaRampRecords;
    // The record exists only under its full name, so the lookup for "Signed" failed above. A copy
    // under the short key makes the same call succeed.
    ramps["Signed"] = ramps.at("ColorProfileData_Signed");
    ASSERT_TRUE(Math().GetColorProfileValues("ColorProfileData_Signed", values));
    EXPECT_EQ(values.values[ColorProfileValues::redX], 6400);
    // Starts with an entry to show that the call does not simply append to the caller's list.
    std::vector<std::string> names{"old"};
    ASSERT_TRUE(Math().GetColorSpaceNames(names));
    EXPECT_EQ(names.front(), "ColorProfileData_Signed");
    std::string panel;
    EXPECT_EQ(Math().GetPanelId(panel), 1);
    EXPECT_EQ(panel, kModelId);
    EXPECT_EQ(Math().GetGamutNameCount(), 31u);
}

TEST_F(ColorMathDisplayTest, PrimariesAreParsedFromKeyTexts)
{
    using Triples = ColorMath::PrimaryTriples;
    Triples out{};
    // Each primary takes three slots, so primary 0 fills out[0] and out[1] here and primary 3
    // starts at out[9].
    EXPECT_EQ(Math().ParsePrimary(0, "Rx=0.6400 Ry=0.3300"), 0);
    Math().GetPrimaries(out);
    EXPECT_EQ(out[0], 0.64f);
    EXPECT_EQ(out[1], 0.33f);
    // A colon separates as well as "=". Five characters of the number are read, giving 0.641, and
    // the missing Ry resets out[1] to zero instead of keeping 0.33.
    EXPECT_EQ(Math().ParsePrimary(0, "Rx:0.64123"), 0);
    Math().GetPrimaries(out);
    EXPECT_EQ(out[0], 0.641f);
    EXPECT_EQ(out[1], 0.0f);
    // A key that ends the text has no value: 0, nothing thrown.
    EXPECT_EQ(Math().ParsePrimary(3, "Wx=0.3127 Wy"), 0);
    Math().GetPrimaries(out);
    EXPECT_EQ(out[9], 0.312f); // five characters
    EXPECT_EQ(out[10], 0.0f);
    const Triples before = out;
    // An index beyond the primaries also returns 0, so only the unchanged triples show that
    // nothing was stored.
    EXPECT_EQ(Math().ParsePrimary(5, "Rx=0.1"), 0);
    Math().GetPrimaries(out);
    EXPECT_EQ(out, before);
}

} // namespace
