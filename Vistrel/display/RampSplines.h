// The smooth curve of one gamma-ramp channel, as the vendor colour pipelines
// resample it: Akima slopes at the points, cubic Hermite segments between.
#pragma once

#include "Vistrel/display/SplineInterpolation.h"

#include <optional>
#include <vector>

// Empty when the points make no spline (fewer than five, unequal counts, or
// not ascending in x).
std::optional<SplineInterpolation> FitRampSpline(const std::vector<double>& x, const std::vector<double>& y);
