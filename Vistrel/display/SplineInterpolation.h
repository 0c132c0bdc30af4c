// Piecewise cubic splines of the colour maths: Akima slopes, cubic Hermite
// coefficients, and evaluation by binary search over the knots. Bad input
// raises std::runtime_error.
#pragma once

#include <vector>

class SplineInterpolation {
public:
    virtual ~SplineInterpolation() = default;

    // At least 2 knots and exactly 4 x (n - 1) coefficients.
    void SetCoefficients(const std::vector<double>& points, const std::vector<double>& coefficients);
    double Evaluate(double x) const;
    void ReleaseData();

    const std::vector<double>& Points() const { return points_; }
    const std::vector<double>& Coefficients() const { return coefficients_; }

private:
    std::vector<double> points_;
    std::vector<double> coefficients_;
};

class AkimaSplineInterpolation : public SplineInterpolation {
public:
    // Equal counts, at least 5 strictly increasing points; one slope per point.
    static void Build(const std::vector<double>& points, const std::vector<double>& values, std::vector<double>& slopes);
};

class CubicHermiteSplineInterpolation : public SplineInterpolation {
public:
    // Equal counts, at least 2 points; four coefficients per segment, the first its left value.
    static void Build(const std::vector<double>& points, const std::vector<double>& values,
                      const std::vector<double>& slopes, std::vector<double>& coefficients);
};
