/*
 * Checks the conversion between 16-bit gamma ramps and floating-point lookup tables, along with
 * the spline, the packed 3D table and the matrix product that belong to the colour code. A ramp
 * holds its three channels one after another, whereas a lookup table interleaves them per point.
 * Sentinel values show that refused input leaves the output untouched.
 */
#include "Vistrel/display/ColorTables.h"
#include "Vistrel/display/SplineInterpolation.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

std::array<std::uint16_t, 768> IdentityRamp()
{
    std::array<std::uint16_t, 768> ramp{};
    for (int c = 0; c < 3; ++c) {
        for (int v = 0; v < 256; ++v) {
            // 257 stretches 8 bits to 16 exactly: 255 * 257 = 65535.
            ramp[c * 256 + v] = static_cast<std::uint16_t>(v * 257);
        }
    }
    return ramp;
}

TEST(ColorTablesTest, AnIdentityRampRoundTripsThroughALut)
{
    const auto ramp = IdentityRamp();
    std::vector<double> lut(3 * 1024);
    ASSERT_EQ(ResampleRampToLut(ramp.data(), lut.data(), lut.size()), 1);
    for (int j = 0; j < 1024; j += 97) {
        EXPECT_NEAR(lut[3 * j + 1], j / 1023.0, 1e-9);
    }
    std::array<std::uint16_t, 768> back{};
    ASSERT_EQ(ResampleLutToRamp(back.data(), lut.data(), lut.size()), 1);
    for (int i = 0; i < 768; ++i) {
        // Rounding on the way back to integers may shift a value by one.
        EXPECT_LE(std::abs(back[i] - ramp[i]), 1) << i;
    }
}

TEST(ColorTablesTest, BelowTwoPointsNothingIsWritten)
{
    const auto ramp = IdentityRamp();
    std::array<double, 5> lut;
    lut.fill(-7);
    // Sizes count doubles, three per point, so both 5 and 3 hold only one whole point.
    EXPECT_EQ(ResampleRampToLut(ramp.data(), lut.data(), 5), 0);
    EXPECT_EQ(ResampleRampToLut(ramp.data(), lut.data(), 3), 0);
    for (double v : lut) {
        EXPECT_EQ(v, -7);
    }
}

TEST(ColorTablesTest, FivePointsAreTheSmallestLutThatResamples)
{
    std::array<std::uint16_t, 768> ramp{};
    const std::vector<double> five = {0, 0, 0, .25, .25, .25, .5, .5, .5, .75, .75, .75, 1, 1, 1};
    EXPECT_EQ(ResampleLutToRamp(ramp.data(), five.data(), five.size()), 1);
    EXPECT_EQ(ramp[255], 65535);
    ramp.fill(9);
    // 12 doubles are four points, one fewer than the spline needs. The throw comes before the ramp
    // is written.
    EXPECT_THROW(ResampleLutToRamp(ramp.data(), five.data(), 12), std::runtime_error);
    EXPECT_EQ(ramp[0], 9);
}

TEST(ColorTablesTest, OvershootIsLimitedToSixteenBits)
{
    std::array<std::uint16_t, 768> ramp{};
    std::vector<double> lut;
    const double channel[] = {0, 0, 1, 1, -0.2, 1.3, 0, 1};
    for (double v : channel) {
        lut.insert(lut.end(), {v, v, v});
    }
    ASSERT_EQ(ResampleLutToRamp(ramp.data(), lut.data(), lut.size()), 1);
    bool sawTop = false, sawBottom = false;
    for (int i = 0; i < 256; ++i) {
        sawTop |= ramp[i] == 65535;
        sawBottom |= ramp[i] == 0;
    }
    EXPECT_TRUE(sawTop);
    EXPECT_TRUE(sawBottom);
    // Near the 1.3 knot the spline is above 1: without the limit it wraps to a small value.
    EXPECT_EQ(ramp[static_cast<int>(std::round(5 * 255.0 / 7))], 65535);
}

TEST(ColorTablesTest, IdentityTablePacksTenBitGridValues)
{
    std::vector<std::uint32_t> table(4913, 0);
    table[1] = 0xC0000000u;
    Test3DLut(table.data());
    EXPECT_EQ(table[0], 0u);
    // The top two bits of an entry survive. Each axis has 17 steps of 1023 / 16, rounded to 64,
    // and the second axis starts at bit 10.
    EXPECT_EQ(table[1], 0xC0000000u | 64u);
    EXPECT_EQ(table[16], 1023u);
    EXPECT_EQ(table[17], 64u << 10);
    EXPECT_EQ(table[4912], 1073741823u);
}

TEST(ColorTablesTest, MatrixProductWithTheIdentityAndInPlace)
{
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    double a[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    double out[9];
    MultiplyMatrix3x3(a, identity, out);
    EXPECT_TRUE(std::equal(a, a + 9, out));
    // The output is also both inputs, so the product must not overwrite values it still needs: 1 *
    // 1 + 2 * 4 + 3 * 7 = 30.
    MultiplyMatrix3x3(a, a, a);
    EXPECT_EQ(a[0], 30);
    EXPECT_EQ(a[8], 150);
}

TEST(SplineTest, BadInputRaisesTheNamedErrors)
{
    std::vector<double> slopes, coefficients;
    const std::vector<double> four = {0, 1, 2, 3};
    EXPECT_THROW(AkimaSplineInterpolation::Build({}, four, slopes), std::runtime_error);
    EXPECT_THROW(AkimaSplineInterpolation::Build(four, four, slopes), std::runtime_error);
    SplineInterpolation spline;
    EXPECT_THROW(spline.SetCoefficients({0, 1}, {1, 2, 3}), std::runtime_error);
    // Two points make one segment with four coefficients, lowest power first: 1 + 2 * 0.5 = 2.
    spline.SetCoefficients({0, 1}, {1, 2, 0, 0});
    EXPECT_DOUBLE_EQ(spline.Evaluate(0.5), 2.0);
    EXPECT_DOUBLE_EQ(spline.Evaluate(-1.0), -1.0); // below the first knot: the first segment
    spline.ReleaseData();
    EXPECT_TRUE(spline.Points().empty());
    // Zero capacity shows that the memory is given back, not just emptied.
    EXPECT_EQ(spline.Points().capacity(), 0u);
}

} // namespace
