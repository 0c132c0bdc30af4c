// Piecewise cubic splines of the colour maths: an evaluator over knots and
// per-segment cubic coefficients, a cubic Hermite builder and an Akima slope
// builder. Bad input raises std::runtime_error with a fixed text before
// anything changes; so does evaluating an evaluator that holds no segment.
#pragma once

#include <vector>

class ISpline {
public:
    virtual bool GetFlagA() const { return flagA_; }
    virtual bool GetFlagB() const { return flagB_; }
    virtual double Evaluate(double x) const = 0;
    // Writes s(x) and s''(x); returns s'(x).
    virtual double EvaluateWithDerivatives(double x, double* value, double* second) const = 0;
    virtual double Derivative(double x) const = 0;
    // The integral of s from the first knot to x (negative below it).
    virtual double Integrate(double x) const = 0;

protected:
    // The owner destroys the concrete object, never through this interface.
    ~ISpline() = default;

private:
    bool flagA_ = true;
    bool flagB_ = true;
};

class SplineInterpolation final : public ISpline {
public:
    // At least 2 knots and exactly 4 x (n - 1) coefficients, segment i holding
    // c0..c3 of c0 + c1 t + c2 t^2 + c3 t^3 with t = x - x_i. The knots are
    // taken as they come: their order is the caller's.
    void SetCoefficients(const std::vector<double>& points, const std::vector<double>& coefficients);

    double Evaluate(double x) const override;
    double EvaluateWithDerivatives(double x, double* value, double* second) const override;
    double Derivative(double x) const override;
    double Integrate(double x) const override;

    // Gives the storage back; the evaluator then holds no segment.
    void ReleaseData();

    const std::vector<double>& Points() const { return points_; }
    const std::vector<double>& Coefficients() const { return coefficients_; }

private:
    // The segment of x; throws while fewer than two knots are set.
    int Segment(double x) const;

    std::vector<double> points_;
    std::vector<double> coefficients_;
    int count_ = 0;
};

class CubicHermiteSplineInterpolation : public ISpline {
public:
    // Four coefficients per segment from the values and slopes at the knots.
    static bool Build(const std::vector<double>& points, const std::vector<double>& values,
                      const std::vector<double>& slopes, std::vector<double>& coefficients);

    double Evaluate(double x) const override { return spline_.Evaluate(x); }
    double EvaluateWithDerivatives(double x, double* value, double* second) const override
    {
        return spline_.EvaluateWithDerivatives(x, value, second);
    }
    double Derivative(double x) const override { return spline_.Derivative(x); }
    double Integrate(double x) const override { return spline_.Integrate(x); }

    SplineInterpolation& Spline() { return spline_; }

private:
    SplineInterpolation spline_;
};

class AkimaSplineInterpolation : public ISpline {
public:
    // One slope per knot, from at least 5 knots.
    static bool Build(const std::vector<double>& points, const std::vector<double>& values, std::vector<double>& slopes);

    double Evaluate(double x) const override { return hermite_.Evaluate(x); }
    double EvaluateWithDerivatives(double x, double* value, double* second) const override
    {
        return hermite_.EvaluateWithDerivatives(x, value, second);
    }
    double Derivative(double x) const override { return hermite_.Derivative(x); }
    double Integrate(double x) const override { return hermite_.Integrate(x); }

    SplineInterpolation& Spline() { return hermite_.Spline(); }

private:
    CubicHermiteSplineInterpolation hermite_;
};
