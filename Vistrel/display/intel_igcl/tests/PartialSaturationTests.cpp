/*
 * Checks the saturation mapping at three levels: the weight chosen for a hue, the adjustment of
 * one colour, and the whole 3D table built from it. Expected colours come from WithWeight, which
 * applies a known weight directly, so the tests can tell a wrong weight from a wrong conversion.
 * Weights above 1 are tested apart, because they fade with chroma and WithWeight does not model
 * that.
 */
#include "Vistrel/display/intel_igcl/PartialSaturation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Platform::Igcl::ThreeDLutColor;

// The colour mapped with weight m, as the hue's weight would give it before any chroma fade.
ThreeDLutColor WithWeight(double r, double g, double b, double m)
{
    // Splits the colour into luma y and chroma u, v; only the chroma is scaled by m, so m = 0
    // leaves grey and m = 1 gives the colour back up to coefficient rounding.
    const double u = -0.14713 * r - 0.28886 * g + 0.436 * b;
    const double v = 0.615 * r - 0.51499 * g - 0.10001 * b;
    const double y = 0.299 * r + 0.587 * g + 0.114 * b;
    const auto clamp = [](double x) { return std::fmin(1.0, std::fmax(0.0, x)); };
    return {clamp(y + 1.13983 * v * m), clamp(y - 0.39465 * u * m - 0.5806 * v * m), clamp(y + 2.03211 * u * m)};
}

TEST(PartialSaturation, WeightsOfOneGiveTheIdentityGrid)
{
    std::vector<ThreeDLutColor> table;
    ASSERT_EQ(GeneratePartialSaturation3DLut(17, {1, 1, 1, 1, 1, 1}, table), 0u);
    ASSERT_EQ(table.size(), 4913u);
    const auto& entry = table[(3 * 17 + 5) * 17 + 16]; // red 3, green 5, blue 16
    EXPECT_DOUBLE_EQ(entry.Red, 3.0 / 16);
    EXPECT_DOUBLE_EQ(entry.Green, 5.0 / 16);
    EXPECT_DOUBLE_EQ(entry.Blue, 1.0);
    // A nonzero result is a refusal: one point per axis leaves no step of 1 / (size - 1).
    EXPECT_NE(GeneratePartialSaturation3DLut(1, {1, 1, 1, 1, 1, 1}, table), 0u);
}

TEST(PartialSaturation, GreysStayForAnyWeights)
{
    for (double grey : {0.0, 0.25, 0.5, 1.0}) {
        const auto out = AdjustSaturation(grey, grey, grey, {0, 2, 0.3, 1.7, 0.1, 5});
        // Exact equality is meant. The rounded u coefficients add up to 0.00001 instead of 0, so
        // sending a grey through the conversion could tint it.
        EXPECT_EQ(out.Red, grey);
        EXPECT_EQ(out.Green, grey);
        EXPECT_EQ(out.Blue, grey);
    }
}

TEST(PartialSaturation, EachCornerTakesTheWeightOfItsHue)
{
    // Six different weights, so taking a neighbour's sector shows. Red with 0.3 comes to 0.299 +
    // 1.13983 * 0.615 * 0.3, about 0.509.
    const SaturationWeights weights{0.3, 0.4, 0.5, 0.6, 0.7, 0.8};
    const struct {
        const char* name;
        double r, g, b;
        int sector;
    } corners[] = {{"red", 1, 0, 0, 0},  {"yellow", 1, 1, 0, 1}, {"green", 0, 1, 0, 2},
                   {"cyan", 0, 1, 1, 3}, {"blue", 0, 0, 1, 4},   {"magenta", 1, 0, 1, 5}};
    for (const auto& c : corners) {
        const auto out = AdjustSaturation(c.r, c.g, c.b, weights);
        const auto expected = WithWeight(c.r, c.g, c.b, weights[c.sector]);
        EXPECT_NEAR(out.Red, expected.Red, 1e-9) << c.name;
        EXPECT_NEAR(out.Green, expected.Green, 1e-9) << c.name;
        EXPECT_NEAR(out.Blue, expected.Blue, 1e-9) << c.name;
    }
}

TEST(PartialSaturation, TheSameWeightEverywhereScalesEveryColourAlike)
{
    const SaturationWeights weights{0.75, 0.75, 0.75, 0.75, 0.75, 0.75};
    for (const auto& c : {ThreeDLutColor{0.8, 0.2, 0.4}, ThreeDLutColor{0.1, 0.6, 0.9}, ThreeDLutColor{0.5, 0.5, 0.1}}) {
        const auto out = AdjustSaturation(c.Red, c.Green, c.Blue, weights);
        const auto expected = WithWeight(c.Red, c.Green, c.Blue, 0.75);
        EXPECT_NEAR(out.Red, expected.Red, 1e-12);
        EXPECT_NEAR(out.Green, expected.Green, 1e-12);
        EXPECT_NEAR(out.Blue, expected.Blue, 1e-12);
    }
}

TEST(PartialSaturation, HuesEitherSideOfZeroGetNearlyEqualWeights)
{
    // Hue 0 lies inside the sector from magenta's anchor at about 0.912 to red's at about 0.111,
    // so the interpolation has to carry on across the wrap from 1 to 0.
    const SaturationWeights weights{0.2, 1, 1, 1, 1, 1.8};
    const double below = SaturationWeightForHue(1.0 - 1e-9, weights);
    const double above = SaturationWeightForHue(1e-9, weights);
    EXPECT_NEAR(below, above, 1e-6);
    // Between magenta's anchor and red's the weight moves from w5 towards w0, never past them.
    for (double h : {0.92, 0.95, 0.99, 0.0, 0.05, 0.11}) {
        const double w = SaturationWeightForHue(h, weights);
        EXPECT_GE(w, 0.2) << h;
        EXPECT_LE(w, 1.8) << h;
    }
    EXPECT_NEAR(SaturationWeightForHue(0.9117427425126027, weights), 1.8, 1e-12);
    EXPECT_NEAR(SaturationWeightForHue(0.1111109784806705, weights), 0.2, 1e-12);
}

TEST(PartialSaturation, ABoostFadesAwayWithChroma)
{
    // Fully saturated red: chroma beyond the fade, so the boost is dropped.
    const auto red = AdjustSaturation(1, 0, 0, {2, 2, 2, 2, 2, 2});
    // The conversion's rounded coefficients leave a few millionths.
    EXPECT_NEAR(red.Red, 1.0, 1e-5);
    EXPECT_NEAR(red.Green, 0.0, 1e-5);
    // A pale colour keeps part of it.
    const auto pale = AdjustSaturation(0.6, 0.5, 0.5, {2, 2, 2, 2, 2, 2});
    // With the full weight of 2 red would reach about 0.67.
    EXPECT_GT(pale.Red, 0.6);
}

TEST(PartialSaturation, LabHueOfThePrimariesIsTheirAnchor)
{
    // Hue is a fraction of a full turn: 0.1111 is about 40 degrees, 0.8508 about 306 and 0.9117
    // about 328.
    EXPECT_NEAR(ComputeLabHue(1, 0, 0), 0.1111109784806705, 1e-9);
    EXPECT_NEAR(ComputeLabHue(0, 0, 1), 0.8507900653829615, 1e-9);
    EXPECT_NEAR(ComputeLabHue(1, 0, 1), 0.9117427425126027, 1e-9);
}

} // namespace
