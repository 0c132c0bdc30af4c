/*
 * Builds a 3D colour table in which the chroma of each grid colour is scaled by a weight chosen by
 * its hue. The generator walks the grid and calls AdjustSaturation, which gets the hue from
 * ComputeLabHue, turns it into a factor with SaturationWeightForHue and damps factors above 1 for
 * vivid and near-grey colours. No state is kept between calls.
 */
#include "Vistrel/display/intel_igcl/PartialSaturation.h"

#include <algorithm>
#include <cmath>
#include <new>

using namespace Platform::Igcl;

namespace {

// The hues ComputeLabHue gives red, yellow, green, cyan, blue and magenta.
constexpr double kAnchors[6] = {0.1111109784806705, 0.28571682845597457, 0.37782403959790056,
                                0.5455264277978606, 0.8507900653829615,  0.9117427425126027};

double Linearise(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

double LabF(double t)
{
    constexpr double kEpsilon = (6.0 / 29.0) * (6.0 / 29.0) * (6.0 / 29.0);
    // The straight line replaces the cube root near zero and meets it at kEpsilon, where both give
    // 6/29.
    return t > kEpsilon ? std::cbrt(t) : t * (29.0 / 6.0) * (29.0 / 6.0) / 3.0 + 4.0 / 29.0;
}

} // namespace

double SaturationWeightForHue(double h, const SaturationWeights& w)
{
    // A hue below the first anchor matches nothing in the loop and stays in sector 5, magenta to
    // red.
    int k = 5;
    for (int i = 5; i >= 0; --i) {
        if (h >= kAnchors[i]) {
            k = i;
            break;
        }
    }
    double offset;
    double span;
    if (k == 5) {
        // The magenta-to-red sector wraps through hue 0 on both of its sides.
        offset = h >= kAnchors[5] ? h - kAnchors[5] : h - kAnchors[5] + 1.0;
        span = kAnchors[0] - kAnchors[5] + 1.0;
    } else {
        offset = h - kAnchors[k];
        span = kAnchors[k + 1] - kAnchors[k];
    }
    const int next = (k + 1) % 6;
    // For a hue of 0.05 the offset is 0.138 and the span 0.199, so a magenta weight of 1 and a red
    // weight of 2 give about 1.69.
    return w[k] + (w[next] - w[k]) * offset / span;
}

double ComputeLabHue(double r, double g, double b)
{
    const double R = Linearise(r), G = Linearise(g), B = Linearise(b);
    // Dividing by the white point brings white to about 1 on each axis, so its a and b come out
    // near 0.
    const double x = (0.4123908 * R + 0.35758434 * G + 0.18048079 * B) * 100.0 / 95.0489;
    const double y = (0.21263901 * R + 0.71516868 * G + 0.07219232 * B) * 100.0 / 100.0;
    const double z = (0.01933082 * R + 0.11919478 * G + 0.95053215 * B) * 100.0 / 108.884;
    const double a = 500.0 * (LabF(x) - LabF(y));
    const double bStar = 200.0 * (LabF(y) - LabF(z));
    double h = std::atan2(bStar, a);
    if (h < 0) {
        h += 2.0 * M_PI;
    }
    h /= 2.0 * M_PI;
    // A tiny negative angle plus a full turn can round to exactly 1, which is folded to 0 to keep
    // the range half open.
    return h >= 1.0 ? 0.0 : h;
}

ThreeDLutColor AdjustSaturation(double r, double g, double b, const SaturationWeights& weights)
{
    // A grey has no hue to look up, and returning it as it came avoids rounding drift on the grey
    // axis.
    if (r == g && g == b) {
        return {r, g, b};
    }
    const double u = -0.14713 * r - 0.28886 * g + 0.436 * b;
    const double v = 0.615 * r - 0.51499 * g - 0.10001 * b;
    const double y = 0.299 * r + 0.587 * g + 0.114 * b;
    double m = SaturationWeightForHue(ComputeLabHue(r, g, b), weights);
    if (m > 1.0) {
        const double c = 2.0 * std::max(std::fabs(v), u);
        if (c >= 0.4375) {
            m = 1.0;
        } else {
            // The boost fades as c grows: a weight of 2 at c = 0.21875 becomes 1.5, and at 0.4375
            // nothing is left. Weights of 1 or less skip this whole block.
            m = (0.4375 - c) * (m - 1.0) / 0.4375 + 1.0;
            if (m > 1.0) {
                if (c <= 0.0029297) {
                    m = 1.0;
                } else if (c <= 0.01074) {
                    m = 1.0 + (m - 1.0) * (c - 0.0029297);
                }
            }
        }
    }
    const auto clamp = [](double value) { return std::clamp(value, 0.0, 1.0); };
    return {clamp(y + 1.13983 * v * m), clamp(y - 0.39465 * u * m - 0.5806 * v * m), clamp(y + 2.03211 * u * m)};
}

Result GeneratePartialSaturation3DLut(std::uint32_t n, const SaturationWeights& weights, std::vector<ThreeDLutColor>& table)
{
    // An edge of 1 would divide by zero in n - 1 below.
    if (n < 2) {
        return kErrorInvalidArgument;
    }
    const std::size_t count = static_cast<std::size_t>(n) * n * n;
    try {
        table.assign(count, ThreeDLutColor{0, 0, 0});
    } catch (const std::bad_alloc&) {
        return kErrorNullPointer;
    }
    // With all weights exactly 1 the grid is written directly, since the rounded YUV coefficients
    // would shift colours slightly on the way there and back.
    const bool identity = std::all_of(weights.begin(), weights.end(), [](double w) { return w == 1.0; });
    std::size_t index = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        const double red = static_cast<double>(i) / (n - 1);
        for (std::uint32_t j = 0; j < n; ++j) {
            const double green = static_cast<double>(j) / (n - 1);
            for (std::uint32_t k = 0; k < n; ++k) {
                const double blue = static_cast<double>(k) / (n - 1);
                table[index++] = identity ? ThreeDLutColor{red, green, blue} : AdjustSaturation(red, green, blue, weights);
            }
        }
    }
    return kSuccess;
}
