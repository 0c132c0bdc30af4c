/*
 * Tests the spline classes in the order their data flows: Akima turns knots and values into
 * slopes, Hermite turns those slopes into four coefficients per segment, and the spline evaluates,
 * differentiates and integrates them. The builders are static and write to a caller's vector, so
 * results pass from step to step by hand. Expected numbers come from curves simple enough to work
 * out on paper, and bad input is matched by its error text.
 */
#include "Vistrel/display/SplineInterpolation.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Vec = std::vector<double>;

// Turns an outcome into text so that failures compare as strings. Only runtime_error is caught;
// any other exception fails the test.
std::string ErrorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

TEST(SplineTest, BadInputRaisesItsTextBeforeAnythingChanges)
{
    // The 7 is a marker: each failing builder below gets this vector and must leave it alone.
    Vec out = {7};
    const Vec two = {0, 1}, three = {0, 1, 2}, four = {0, 1, 2, 3}, five = {0, 1, 2, 3, 4};
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* text;
    };
    SplineInterpolation spline;
    // Each case breaks one rule. A spline needs two knots and four coefficients per segment, so 3
    // knots need 4 * 2 = 8 and 7 is one short. Akima needs at least five knots.
    const Case cases[] = {
        {"set: both empty", [&] { spline.SetCoefficients({}, {}); }, "Points Array Empty!"},
        {"set: no coefficients", [&] { spline.SetCoefficients(two, {}); }, "Coefficients Array Empty!"},
        {"set: one knot", [&] { spline.SetCoefficients({0}, {1, 2, 3, 4}); }, "Points Array Size out of range."},
        {"set: 3 knots, 7 coefficients", [&] { spline.SetCoefficients(three, Vec(7)); },
         "Coefficients Array size out of range."},
        {"hermite: no knots", [&] { CubicHermiteSplineInterpolation::Build({}, two, two, out); }, "Points Array Empty!"},
        {"hermite: no values", [&] { CubicHermiteSplineInterpolation::Build(two, {}, two, out); }, "Values Array Empty!"},
        {"hermite: no slopes", [&] { CubicHermiteSplineInterpolation::Build(two, two, {}, out); }, "Points Array Empty!"},
        {"hermite: one knot", [&] { CubicHermiteSplineInterpolation::Build({0}, {0}, {0}, out); },
         "Points Array Size out of range."},
        {"hermite: lengths differ", [&] { CubicHermiteSplineInterpolation::Build(two, three, two, out); },
         "ArgumentVectorsSameLength"},
        {"akima: 4 knots", [&] { AkimaSplineInterpolation::Build(four, four, out); }, "Points Array Size out of range."},
        {"akima: 5 knots, 4 values", [&] { AkimaSplineInterpolation::Build(five, four, out); },
         "ArgumentVectorsSameLength"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorOf(c.call), c.text) << c.name;
    }
    EXPECT_EQ(out, Vec{7});
    EXPECT_TRUE(spline.Points().empty());
}

TEST(SplineTest, EvaluatingWithoutTwoKnotsRaisesInsteadOfReadingNothing)
{
    SplineInterpolation spline;
    const std::function<void()> calls[] = {
        [&] { spline.Evaluate(0.5); },
        [&] { spline.Derivative(0.5); },
        [&] { spline.Integrate(0.5); },
        [&] { spline.EvaluateWithDerivatives(0.5, nullptr, nullptr); },
    };
    for (const auto& call : calls) {
        EXPECT_EQ(ErrorOf(call), "Points Array Size out of range.");
    }
    // Coefficients are stored lowest power first, so this is 1 + 2t, which gives 2 at 0.5.
    // Releasing the data brings the error back.
    spline.SetCoefficients({0, 1}, {1, 2, 0, 0});
    EXPECT_EQ(spline.Evaluate(0.5), 2.0);
    spline.ReleaseData();
    EXPECT_EQ(ErrorOf([&] { spline.Evaluate(0.5); }), "Points Array Size out of range.");
    AkimaSplineInterpolation nested;
    EXPECT_EQ(ErrorOf([&] { nested.Evaluate(0.5); }), "Points Array Size out of range.");
}

TEST(SplineTest, HermiteCoefficientsOfARiseWithFlatEnds)
{
    Vec c;
    EXPECT_TRUE(CubicHermiteSplineInterpolation::Build({0, 1}, {0, 1}, {0, 0}, c));
    // This is 3t^2 - 2t^3, which goes from 0 to 1 with slope 6t - 6t^2, zero at both ends.
    EXPECT_EQ(c, (Vec{0, 0, 3, -2}));
}

TEST(SplineTest, TwoKnotLineExtrapolatesAndIntegrates)
{
    Vec c;
    CubicHermiteSplineInterpolation::Build({0, 1}, {0, 1}, {1, 1}, c);
    EXPECT_EQ(c, (Vec{0, 1, 0, 0}));
    CubicHermiteSplineInterpolation hermite;
    hermite.Spline().SetCoefficients({0, 1}, c);
    EXPECT_EQ(hermite.Evaluate(2), 2.0);
    // The integral runs from the first knot: t^2 / 2 gives 0.5 at 1, and at -1 as well.
    EXPECT_DOUBLE_EQ(hermite.Integrate(1), 0.5);
    EXPECT_DOUBLE_EQ(hermite.Integrate(-1), 0.5); // below the first knot the partial term is negative
    EXPECT_TRUE(hermite.GetFlagA());
    EXPECT_TRUE(hermite.GetFlagB());
}

TEST(SplineTest, AkimaSlopesKeepLinesStraightAndFlatPartsFlat)
{
    const Vec x = {0, 1, 2, 3, 4, 5};
    Vec m;
    AkimaSplineInterpolation::Build(x, {1, 3, 5, 7, 9, 11}, m);
    ASSERT_EQ(m.size(), 6u);
    for (double slope : m) {
        EXPECT_DOUBLE_EQ(slope, 2.0);
    }
    // The data steps from 0 to 1 between knots 2 and 3. At knot 2 the two segments on the left are
    // equally flat, so the steep one on the right gets no weight and the slope is 0; averaging the
    // neighbours would give 0.5 and an overshoot. Knot 3 mirrors this.
    AkimaSplineInterpolation::Build(x, {0, 0, 0, 1, 1, 1}, m);
    EXPECT_EQ(m[2], 0.0);
    EXPECT_EQ(m[3], 0.0);
}

TEST(SplineTest, TheNestedSplineMeetsItsKnotsAndFollowsItsCubicsOutside)
{
    const Vec x = {0, 1, 2, 3, 4, 5};
    const Vec y = {0, 1, 4, 9, 16, 25};
    Vec m, c;
    // The order matters, since the Hermite step needs the slopes m that this call fills in.
    AkimaSplineInterpolation::Build(x, y, m);
    CubicHermiteSplineInterpolation::Build(x, y, m, c);
    AkimaSplineInterpolation spline;
    spline.Spline().SetCoefficients(x, c);
    for (std::size_t i = 0; i < x.size(); ++i) {
        EXPECT_NEAR(spline.Evaluate(x[i]), y[i], 1e-12) << i;
    }
    // Below the first knot: segment 0's cubic.
    const double t = -1;
    EXPECT_DOUBLE_EQ(spline.Evaluate(-1), ((c[3] * t + c[2]) * t + c[1]) * t + c[0]);
    double value = 0, second = 0;
    const double slope = spline.EvaluateWithDerivatives(2, &value, &second);
    EXPECT_NEAR(value, 4, 1e-12);
    EXPECT_DOUBLE_EQ(slope, spline.Derivative(2));
    EXPECT_DOUBLE_EQ(slope, m[2]);
    // Position 2 is the start of segment 2, so t is 0 and only the quadratic term is left: twice
    // c2, at index 4 * 2 + 2 = 10.
    EXPECT_DOUBLE_EQ(second, 2 * c[4 * 2 + 2]);
}

TEST(SplineTest, ANanPositionTakesTheLastSegment)
{
    // Every result of a NaN position is NaN whichever segment it takes. The
    // integral shows the segment: it first sums each complete segment before
    // it, and here only the full integral of the second-to-last segment
    // overflows, so the overflow flag is raised exactly when the last segment
    // (or one past the table) is taken. The table's storage is exactly its
    // size, so the sanitizer tree sees a read past it.
    const Vec x = {0, 2, 4, 6, 8, 10};
    // Six knots make five segments, hence 20 coefficients.
    Vec c(4 * (x.size() - 1), 0.0);
    c[4 * 3] = std::numeric_limits<double>::max(); // c0 of segment 3, two wide
    SplineInterpolation spline;
    spline.SetCoefficients(x, c);
    ASSERT_EQ(spline.Coefficients().capacity(), c.size());
    ASSERT_EQ(spline.Points().capacity(), x.size());
    const auto overflows = [&spline](double at) {
        // Floating-point flags stay set until cleared, so an earlier overflow would otherwise be
        // reported as this call's.
        std::feclearexcept(FE_ALL_EXCEPT);
        static_cast<void>(spline.Integrate(at));
        return std::fetestexcept(FE_OVERFLOW) != 0;
    };
    // Position 6 is the start of segment 3, where the width is 0 and the huge constant adds
    // nothing. Position 10 includes the whole segment, and twice the largest double overflows.
    ASSERT_FALSE(overflows(x[3])) << "segment 3 taken, nothing complete overflows";
    ASSERT_TRUE(overflows(x.back())) << "the last segment taken, segment 3 is complete";

    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(overflows(nan));
    EXPECT_TRUE(std::isnan(spline.Integrate(nan)));
    // Both start as ordinary numbers, so finding NaN in them proves that the call wrote them.
    double value = 0, second = 0;
    EXPECT_TRUE(std::isnan(spline.Evaluate(nan)));
    EXPECT_TRUE(std::isnan(spline.Derivative(nan)));
    EXPECT_TRUE(std::isnan(spline.EvaluateWithDerivatives(nan, &value, &second)));
    EXPECT_TRUE(std::isnan(value));
    EXPECT_TRUE(std::isnan(second));
}

} // namespace
