/*
 * Checks the colour transfer curves, the nine-element matrix encoder and the primary parser
 * against numbers that can be worked out by hand. The curve and parser tests walk tables whose
 * rows carry a name, so a failure says which row broke. The tests share no state, so their order
 * does not matter.
 */
#include "Vistrel/display/TransferCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using namespace ColorMath;

TEST(TransferCurvesTest, CurvesMeetTheirKnownPoints)
{
    struct Case {
        const char* name;
        std::function<double()> value;
        double expected;
        double tolerance;
    };
    // At the sRGB knee 0.0031308 * 12.92 gives 0.04045, and the inverse row goes back the same
    // way. The negative row, -0.5 * 12.92 = -6.46, shows that the linear part also takes negative
    // input. Rows with a tolerance of 0.0 demand exact results, so the mirrored curves must give
    // the same bits for both signs.
    const Case cases[] = {
        {"sRGB at its knee", [] { return EncodeSrgb(0.0031308f); }, 0.04045, 5e-6},
        {"sRGB decoded at its knee", [] { return DecodeSrgb(0.04045); }, 0.0031308, 5e-8},
        {"sRGB of a negative value is not mirrored", [] { return EncodeSrgb(-0.5f); }, -6.46, 1e-5},
        {"precise sRGB is mirrored", [] { return EncodeSrgbPrecise(-0.5) + EncodeSrgbPrecise(0.5); }, 0.0, 0.0},
        {"precise sRGB of one", [] { return EncodeSrgbPrecise(1.0); }, 1.0, 0.0},
        // The power branch at 0.018 is 0.0812, a little above the linear part's 0.0810.
        {"Rec. 709 at 0.018 takes the power branch", [] { return EncodeRec709(0.018f); }, 0.08125, 5e-5},
        {"Rec. 709 at -0.018 (as a float, just above it)", [] { return EncodeRec709(-0.018f); }, -0.0810, 5e-5},
        {"Rec. 709 linear part", [] { return EncodeRec709(0.01f); }, 0.045, 1e-7},
        {"Adobe RGB mirrored", [] { return EncodeAdobeRgb(-0.25f) + EncodeAdobeRgb(0.25f); }, 0.0, 0.0},
        {"gamma 2.2 of a quarter", [] { return EncodeGamma(0.25f, 2.0f); }, 0.5, 1e-7},
        {"precise gamma mirrored", [] { return EncodeGammaPrecise(-0.25, 2.0); }, -0.5, 1e-12},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(c.value(), c.expected, c.tolerance) << c.name;
    }
}

TEST(TransferCurvesTest, EncodeMatrixMapsEveryElementOrCopiesThem)
{
    const std::array<double, 9> in = {0.5, 0.1, 0.2, 0.3, 0.4, 0.6, 0.7, 0.8, 0.9};
    // These types leave the values as they are, and exact equality shows that no rounding creeps
    // in on the way.
    for (int type : {1, 7, -1}) {
        std::array<double, 9> out{};
        EncodeMatrix(in, type, out);
        EXPECT_EQ(out, in) << type;
    }
    std::array<double, 9> out{};
    EncodeMatrix(in, 2, out);
    EXPECT_NEAR(out[0], 0.7354, 5e-5);
    // The expected value goes through float and back to double because the matrix result carries
    // float precision, not that of the double input.
    EXPECT_DOUBLE_EQ(out[5], static_cast<double>(EncodeSrgb(0.6f)));
    EncodeMatrix(in, 0, out, 2.0f);
    EXPECT_NEAR(out[8], std::sqrt(0.9), 1e-7);
}

TEST(ParsePrimaryTest, ValuesStartThreeCharactersAfterTheKey)
{
    struct Case {
        const char* name;
        int kind;
        std::string text;
        float x, y;
    };
    // A number is read from three characters after the start of its key, so "Rx=0.6400" and "Gx
    // 0.3" both parse whatever the separator is. At most five characters count: "0.64123" is read
    // as "0.641".
    const Case cases[] = {
        {"both keys", 0, "Rx=0.6400 Ry=0.3300", 0.64f, 0.33f},
        {"five characters at most, missing y", 0, "Rx:0.64123", 0.641f, 0.0f},
        {"green", 1, "Gx 0.3 Gy 0.6", 0.3f, 0.6f},
        {"white, no number", 3, "Wx=abc Wy=0.329", 0.0f, 0.329f},
        {"a key that ends the text", 2, "Bx=0.15 By", 0.15f, 0.0f},
        {"a key one character before the end", 2, "Bx=0.15 By=", 0.15f, 0.0f},
    };
    for (const auto& c : cases) {
        PrimaryTriples p;
        // The 9.0 marks slots that were not written: a missing or unreadable number must turn into
        // 0, while the third slot must still hold 9.
        p.fill(9.0f);
        EXPECT_EQ(ParsePrimary(c.kind, c.text, p), 0) << c.name;
        EXPECT_FLOAT_EQ(p[3 * c.kind], c.x) << c.name;
        EXPECT_FLOAT_EQ(p[3 * c.kind + 1], c.y) << c.name;
        EXPECT_EQ(p[3 * c.kind + 2], 9.0f) << c.name << ": Y untouched";
    }
    PrimaryTriples p;
    p.fill(9.0f);
    const PrimaryTriples before = p;
    // An unknown kind also returns 0, so only the comparison with the earlier array shows that it
    // writes nothing.
    EXPECT_EQ(ParsePrimary(5, "Rx=1 Ry=1", p), 0);
    EXPECT_EQ(p, before);
}

} // namespace
