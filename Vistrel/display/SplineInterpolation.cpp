#include "Vistrel/display/SplineInterpolation.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

void CheckIncreasing(const std::vector<double>& points)
{
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (!(points[i] > points[i - 1])) {
            throw std::runtime_error("Points Array not increasing.");
        }
    }
}

} // namespace

void SplineInterpolation::SetCoefficients(const std::vector<double>& points, const std::vector<double>& coefficients)
{
    if (points.empty()) {
        throw std::runtime_error("Points Array Empty!");
    }
    if (coefficients.empty()) {
        throw std::runtime_error("Coefficients Array Empty!");
    }
    if (points.size() < 2) {
        throw std::runtime_error("Points Array Size out of range.");
    }
    if (coefficients.size() != 4 * (points.size() - 1)) {
        throw std::runtime_error("Coefficients Array size out of range.");
    }
    points_ = points;
    coefficients_ = coefficients;
}

double SplineInterpolation::Evaluate(double x) const
{
    if (points_.size() < 2) {
        return 0.0;
    }
    // The last knot not above x; below the first knot the first segment, from the last the last.
    const auto upper = std::upper_bound(points_.begin(), points_.end(), x);
    std::size_t segment = upper == points_.begin() ? 0 : static_cast<std::size_t>(upper - points_.begin()) - 1;
    segment = std::min(segment, points_.size() - 2);
    const double d = x - points_[segment];
    const double* c = &coefficients_[4 * segment];
    return c[0] + d * (c[1] + d * (c[2] + d * c[3]));
}

void SplineInterpolation::ReleaseData()
{
    std::vector<double>().swap(points_);
    std::vector<double>().swap(coefficients_);
}

void AkimaSplineInterpolation::Build(const std::vector<double>& points, const std::vector<double>& values,
                                     std::vector<double>& slopes)
{
    if (points.empty()) {
        throw std::runtime_error("Points Array Empty!");
    }
    if (values.empty()) {
        throw std::runtime_error("Values Array Empty!");
    }
    if (points.size() < 5 || points.size() != values.size()) {
        throw std::runtime_error("Points Array Size out of range.");
    }
    CheckIncreasing(points);
    const std::size_t n = points.size();
    // Secant slopes with two extrapolated on each side: m[k + 2] is the slope of segment k.
    std::vector<double> m(n + 3);
    for (std::size_t k = 0; k + 1 < n; ++k) {
        m[k + 2] = (values[k + 1] - values[k]) / (points[k + 1] - points[k]);
    }
    m[1] = 2 * m[2] - m[3];
    m[0] = 2 * m[1] - m[2];
    m[n + 1] = 2 * m[n] - m[n - 1];
    m[n + 2] = 2 * m[n + 1] - m[n];
    slopes.assign(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        const double w1 = std::fabs(m[i + 3] - m[i + 2]);
        const double w2 = std::fabs(m[i + 1] - m[i]);
        slopes[i] = w1 + w2 > 0 ? (w1 * m[i + 1] + w2 * m[i + 2]) / (w1 + w2) : (m[i + 1] + m[i + 2]) / 2;
    }
}

void CubicHermiteSplineInterpolation::Build(const std::vector<double>& points, const std::vector<double>& values,
                                            const std::vector<double>& slopes, std::vector<double>& coefficients)
{
    if (points.empty()) {
        throw std::runtime_error("Points Array Empty!");
    }
    if (values.empty()) {
        throw std::runtime_error("Values Array Empty!");
    }
    if (points.size() < 2 || points.size() != values.size() || slopes.size() != points.size()) {
        throw std::runtime_error("Points Array Size out of range.");
    }
    CheckIncreasing(points);
    coefficients.assign(4 * (points.size() - 1), 0.0);
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const double h = points[i + 1] - points[i];
        const double secant = (values[i + 1] - values[i]) / h;
        coefficients[4 * i] = values[i];
        coefficients[4 * i + 1] = slopes[i];
        coefficients[4 * i + 2] = (3 * secant - 2 * slopes[i] - slopes[i + 1]) / h;
        coefficients[4 * i + 3] = (slopes[i] + slopes[i + 1] - 2 * secant) / (h * h);
    }
}
