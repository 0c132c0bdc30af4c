/*
 * Builds and evaluates piecewise cubic curves. The Akima step estimates a slope at each point, the
 * Hermite step turns points and slopes into four coefficients per segment, and SetCoefficients
 * loads them into a spline. Evaluation, derivatives and integration all find their segment first
 * and then work with the distance from its left point. Unusable sizes are reported by throwing
 * std::runtime_error.
 */
#include "Vistrel/display/SplineInterpolation.h"

#include <cmath>
#include <cstddef>
#include <stdexcept>

namespace {

[[noreturn]] void Fail(const char* text) { throw std::runtime_error(text); }

// A weight counts as zero when it is finite and below ten units of the last place.
bool IsZeroWeight(double w) { return std::isfinite(w) && w < 1.1102230246251565e-15; }

// y = y0 + b (x - x0) + a (x - x0)^2 through three points; the slopes at the
// middle and last point when `fromEnd`, else at the first and middle point.
void ParabolaSlopes(const double* x, const double* y, double& first, double& second, bool fromEnd)
{
    // For (0,0), (1,1), (2,4) this gives a = 1 and b = 0: slopes 0 and 2 at the first two points,
    // or 2 and 4 at the last two. The x values must differ, since their distances are divisors.
    const double h1 = x[1] - x[0];
    const double h2 = x[2] - x[0];
    const double a = ((y[2] - y[0]) - (h2 / h1) * (y[1] - y[0])) / (h2 * h2 - h2 * h1);
    const double b = ((y[1] - y[0]) - a * h1 * h1) / h1;
    if (fromEnd) {
        first = 2 * a * h1 + b;
        second = 2 * a * h2 + b;
    } else {
        first = b;
        second = 2 * a * h1 + b;
    }
}

} // namespace

// Needs four coefficients per segment, so 5 points take 16. Every check comes before the first
// assignment, so a refused call leaves the former spline in place.
void SplineInterpolation::SetCoefficients(const std::vector<double>& points, const std::vector<double>& coefficients)
{
    if (points.empty()) {
        Fail("Points Array Empty!");
    }
    if (coefficients.empty()) {
        Fail("Coefficients Array Empty!");
    }
    if (points.size() < 2) {
        Fail("Points Array Size out of range.");
    }
    if (static_cast<double>(coefficients.size()) != 4.0 * static_cast<double>(points.size() - 1)) {
        Fail("Coefficients Array size out of range.");
    }
    points_ = points;
    coefficients_ = coefficients;
    count_ = static_cast<int>(points.size());
}

int SplineInterpolation::Segment(double x) const
{
    // Nothing set, or set and released: there is no cubic to follow.
    if (count_ < 2 || points_.size() < static_cast<std::size_t>(count_) ||
        coefficients_.size() < 4 * static_cast<std::size_t>(count_ - 1)) {
        Fail("Points Array Size out of range.");
    }
    if (count_ == 2) {
        return 0;
    }
    int lo = 0;
    int hi = count_ - 1;
    // Halves the range while keeping the answer between lo and hi. For points 0, 1, 2, 3, 4 and x
    // = 2.5, lo moves to 2, then hi to 3, and segment 2 results. An x outside the points ends in
    // the first or last segment, whose cubic is then extended; an x on an inner point belongs to
    // the segment on its right.
    while (hi != lo + 1) {
        const int mid = (lo + hi) / 2;
        if (points_[mid] <= x) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    // A NaN x compares false throughout and so ends in the last segment.
    if (std::isnan(x)) {
        return count_ - 2;
    }
    return lo;
}

double SplineInterpolation::Evaluate(double x) const
{
    const int s = Segment(x);
    const double* c = &coefficients_[4 * static_cast<std::size_t>(s)];
    // The cubic is in powers of the distance from the segment's left point, so c[0] is the value
    // there and c[1] the slope.
    const double t = x - points_[s];
    return ((c[3] * t + c[2]) * t + c[1]) * t + c[0];
}

// The return value is the first derivative; the value and the second derivative are optional and
// go through the pointers, either of which may be null.
double SplineInterpolation::EvaluateWithDerivatives(double x, double* value, double* second) const
{
    const int s = Segment(x);
    const double* c = &coefficients_[4 * static_cast<std::size_t>(s)];
    const double t = x - points_[s];
    if (value) {
        *value = ((c[3] * t + c[2]) * t + c[1]) * t + c[0];
    }
    if (second) {
        *second = 6 * t * c[3] + 2 * c[2];
    }
    return 2 * t * c[2] + c[1] + 3 * t * t * c[3];
}

double SplineInterpolation::Derivative(double x) const
{
    const int s = Segment(x);
    const double* c = &coefficients_[4 * static_cast<std::size_t>(s)];
    const double t = x - points_[s];
    return 2 * t * c[2] + c[1] + 3 * t * t * c[3];
}

// Integrates from the first point to x: whole segments before x's own, then the part up to x.
// Before the first point the distance is negative, so the integral runs backwards along the
// extended first cubic.
double SplineInterpolation::Integrate(double x) const
{
    const int s = Segment(x);
    auto piece = [this](int j, double t) {
        const double* c = &coefficients_[4 * static_cast<std::size_t>(j)];
        return c[0] * t + c[1] * t * t / 2 + c[2] * t * t * t / 3 + c[3] * t * t * t * t / 4;
    };
    double sum = 0;
    for (int j = 0; j < s; ++j) {
        sum += piece(j, points_[j + 1] - points_[j]);
    }
    return sum + piece(s, x - points_[s]);
}

void SplineInterpolation::ReleaseData()
{
    // Swapping with an empty vector gives the memory back, which clear() need not do. With the
    // count at 0, later evaluations throw in Segment.
    std::vector<double>().swap(points_);
    std::vector<double>().swap(coefficients_);
    count_ = 0;
}

bool CubicHermiteSplineInterpolation::Build(const std::vector<double>& x, const std::vector<double>& y,
                                            const std::vector<double>& m, std::vector<double>& out)
{
    if (x.empty()) {
        Fail("Points Array Empty!");
    }
    if (y.empty()) {
        Fail("Values Array Empty!");
    }
    if (m.empty()) {
        Fail("Points Array Empty!");
    }
    if (x.size() < 2) {
        Fail("Points Array Size out of range.");
    }
    if (x.size() != y.size() || x.size() != m.size()) {
        Fail("ArgumentVectorsSameLength");
    }
    const std::size_t n = x.size();
    out.resize(4 * (n - 1));
    // Chooses each cubic to meet the values and slopes at both of its ends, which makes value and
    // slope continuous across segments. From (0,0) to (1,1) with zero slopes the coefficients are
    // 0, 0, 3, -2, which give 1 at t = 1. The points must be ascending; that is not tested here.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const double h = x[i + 1] - x[i];
        out[4 * i] = y[i];
        out[4 * i + 1] = m[i];
        out[4 * i + 2] = (3 * (y[i + 1] - y[i]) - 2 * m[i] * h - h * m[i + 1]) / (h * h);
        out[4 * i + 3] = (h * m[i] + 2 * (y[i] - y[i + 1]) + h * m[i + 1]) / (h * h * h);
    }
    return true;
}

bool AkimaSplineInterpolation::Build(const std::vector<double>& x, const std::vector<double>& y, std::vector<double>& m)
{
    if (x.empty()) {
        Fail("Points Array Empty!");
    }
    if (y.empty()) {
        Fail("Values Array Empty!");
    }
    if (x.size() < 5) {
        Fail("Points Array Size out of range.");
    }
    if (x.size() != y.size()) {
        Fail("ArgumentVectorsSameLength");
    }
    const std::size_t n = x.size();
    std::vector<double> d(n - 1);
    std::vector<double> w(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        d[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]);
    }
    // w[i] is the change of slope at point i. w[0] is never used, because the loop below reads
    // from w[1] to w[n - 2].
    for (std::size_t i = 1; i + 1 < n; ++i) {
        w[i] = std::fabs(d[i] - d[i - 1]);
    }
    m.resize(n);
    for (std::size_t i = 2; i + 2 < n; ++i) {
        // Both weights vanish when the slopes are steady on either side, and the weighted mean
        // would be 0 / 0. The mean by interval width replaces it, with the shorter interval
        // counting more.
        if (IsZeroWeight(w[i - 1]) && IsZeroWeight(w[i + 1])) {
            m[i] = ((x[i + 1] - x[i]) * d[i - 1] + (x[i] - x[i - 1]) * d[i]) / (x[i + 1] - x[i - 1]);
        } else {
            // The weights are crossed, so the side with the steadier slope prevails. With segment
            // slopes 1, 1, 3, 5 the middle point gets (2 * 1 + 0 * 3) / 2 = 1 and the straight run
            // keeps its slope.
            m[i] = (w[i + 1] * d[i - 1] + w[i - 1] * d[i]) / (w[i - 1] + w[i + 1]);
        }
    }
    // The two points at each end lack the neighbours the weights need, so their slopes come from a
    // parabola through the three outermost points.
    ParabolaSlopes(x.data(), y.data(), m[0], m[1], false);
    ParabolaSlopes(x.data() + n - 3, y.data() + n - 3, m[n - 2], m[n - 1], true);
    return true;
}
