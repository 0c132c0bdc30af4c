/*
 * Fits one channel's curve by chaining the two Build steps, Akima slopes first and then Hermite
 * coefficients, and loading the result into a spline. Unusable points give an empty result instead
 * of an exception.
 */
#include "Vistrel/display/RampSplines.h"

#include <stdexcept>

std::optional<SplineInterpolation> FitRampSpline(const std::vector<double>& x, const std::vector<double>& y)
{
    if (x.size() != y.size() || x.size() < 5) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < x.size(); ++i) {
        // Written as a negated comparison so that a NaN coordinate is refused along with equal or
        // descending ones.
        if (!(x[i] > x[i - 1])) {
            return std::nullopt;
        }
    }
    try {
        std::vector<double> slopes;
        std::vector<double> coefficients;
        if (!AkimaSplineInterpolation::Build(x, y, slopes) ||
            !CubicHermiteSplineInterpolation::Build(x, y, slopes, coefficients)) {
            return std::nullopt;
        }
        SplineInterpolation spline;
        spline.SetCoefficients(x, coefficients);
        return spline;
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}
