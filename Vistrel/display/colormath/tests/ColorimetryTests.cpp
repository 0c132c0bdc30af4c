/*
 * Checks the matrix and colour functions on their own, without a display or data files. Results
 * are compared with known values within a tolerance, while failures are checked for two things:
 * the return value and an output left exactly as it was. For the latter, outputs are filled with
 * marker values before the call.
 */
#include "Vistrel/display/colormath/Colorimetry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace ColorMath;

TEST(ColorimetryTest, OnlyADeterminantClearOfZeroIsInverted)
{
    const Matrix sentinel = {7, 7, 7, 7, 7, 7, 7, 7, 7};
    struct Case {
        const char* name;
        Matrix m;
        bool inverted;
    };
    // The two diagonal cases lie on either side of the 1e-6 limit: 1e-4 * 1e-4 = 1e-8 is refused
    // and 0.01 * 0.01 = 1e-4 is inverted.
    const Case cases[] = {
        {"determinant 1e-8", {1e-4, 0, 0, 0, 1e-4, 0, 0, 0, 1}, false},
        {"determinant 1e-4", {0.01, 0, 0, 0, 0.01, 0, 0, 0, 1}, true},
        {"two equal rows", {1, 2, 3, 1, 2, 3, 0, 1, 0}, false},
        {"not a number", {NAN, 0, 0, 0, 1, 0, 0, 0, 1}, false},
        {"general", {0.4124, 0.3576, 0.1805, 0.2126, 0.7152, 0.0722, 0.0193, 0.1192, 0.9505}, true},
    };
    for (const auto& c : cases) {
        Matrix out = sentinel;
        EXPECT_EQ(InvertMatrix(out, c.m), c.inverted) << c.name;
        if (!c.inverted) {
            EXPECT_EQ(out, sentinel) << c.name;
            continue;
        }
        // The inverse is judged by its product with the input, so no expected inverse has to be
        // written down.
        const Matrix product = MultiplyMatrices(c.m, out);
        for (int i = 0; i < 9; ++i) {
            EXPECT_NEAR(product[i], kIdentity[i], 1e-6) << c.name << " " << i;
        }
    }
}

TEST(ColorimetryTest, BradfordTakesTheD65WhiteToD50)
{
    const Vector d50 = AdaptXyz(ReferenceWhite(Illuminant::D65), ReferenceWhite(Illuminant::D65), ReferenceWhite(Illuminant::D50));
    EXPECT_NEAR(d50[0], 0.96422, 5e-6);
    EXPECT_NEAR(d50[1], 1.0, 5e-6);
    EXPECT_NEAR(d50[2], 0.82521, 5e-6);
    // Equal whites: the tabulated inverse is close to, not exactly, the inverse.
    const Vector colour = {0.3, 0.5, 0.2};
    const Vector same = AdaptXyz(ReferenceWhite(Illuminant::A), colour, ReferenceWhite(Illuminant::A));
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(same[i], colour[i], 1e-6);
    }
    // A white without cone response cannot be divided by.
    EXPECT_EQ(AdaptXyz({0, 0, 0}, colour, ReferenceWhite(Illuminant::D50)), colour);
}

TEST(ColorimetryTest, CorrelatedColourTemperatureFollowsTheIsotemperatureLines)
{
    const std::pair<Illuminant, double> cases[] = {
        {Illuminant::D65, 6502}, {Illuminant::A, 2856}, {Illuminant::D50, 5002}, {Illuminant::E, 5454}};
    for (const auto& [which, kelvin] : cases) {
        double out = 0;
        EXPECT_EQ(XyzToColorTemperature(ReferenceWhite(which), out), 0);
        EXPECT_NEAR(out, kelvin, 1.0) << kelvin;
    }
    // Black, a blue that lies below every line so that no sign change occurs, and a colour whose
    // denominator cancels: -1 + 15 * (1 / 15) = 0.
    for (const Vector& off : {Vector{0, 0, 0}, Vector{0, 0, 1}, Vector{-1, 1.0 / 15, 0}}) {
        double out = 123;
        EXPECT_EQ(XyzToColorTemperature(off, out), -1);
        EXPECT_EQ(out, 123);
    }
}

TEST(ColorimetryTest, PrimariesThatSpanNoGamutBuildNothing)
{
    // The white (0.47, 0.465) is the midpoint of red and green, so it needs practically no blue.
    // The first inversion succeeds and the one on the scaled matrix refuses.
    const std::pair<const char*, std::array<double, 8>> cases[] = {
        {"none", {}},
        {"red equals green", {0.64, 0.33, 0.64, 0.33, 0.15, 0.06, 0.3127, 0.329}},
        {"white without luminance", {0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.3127, 0}},
        {"white on the red-green edge", {0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.47, 0.465}},
        {"not a number", {NAN, 0.33, 0.30, 0.60, 0.15, 0.06, 0.3127, 0.329}},
    };
    for (const auto& [name, xy] : cases) {
        RgbToXyz out;
        out.matrix[0] = 5;
        EXPECT_FALSE(ComputeRgbToXyz(xy, out)) << name;
        EXPECT_EQ(out.matrix[0], 5) << name;
    }
}

} // namespace
