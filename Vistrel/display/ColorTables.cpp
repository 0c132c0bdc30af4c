/*
 * Resamples colour curves between a planar 16-bit ramp (all red, then green, then blue) and an
 * interleaved table of doubles, by fitting one spline per channel over 0..1 and evaluating it at
 * the other side's positions. The count arguments are numbers of doubles over all three channels,
 * not points per channel. The matrix product and the test table stand apart from this and share no
 * state with it.
 */
#include "Vistrel/display/ColorTables.h"

#include "Platform/core/ConsoleOutput.h"

#include "Vistrel/display/SplineInterpolation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// One spline per channel over shared points. The Akima step supplies the slopes that the Hermite
// step needs for its coefficients, so their order is fixed.
struct ChannelSplines {
    std::array<SplineInterpolation, 3> channels;

    ChannelSplines(const std::vector<double>& points, const std::array<std::vector<double>, 3>& values)
    {
        for (int c = 0; c < 3; ++c) {
            std::vector<double> slopes;
            std::vector<double> coefficients;
            AkimaSplineInterpolation::Build(points, values[c], slopes);
            CubicHermiteSplineInterpolation::Build(points, values[c], slopes, coefficients);
            channels[c].SetCoefficients(points, coefficients);
        }
    }
    ~ChannelSplines()
    {
        for (auto& channel : channels) {
            channel.ReleaseData();
        }
    }
};

// Grid step to 10-bit level: 15 gives 960, but 16 would give 1024, which needs an eleventh bit and
// would spill into the neighbouring field, so it becomes 1023.
int Grid(int t) { return t < 16 ? t * 64 : 1023; }

} // namespace

int ResampleRampToLut(const std::uint16_t* ramp, double* lut, std::size_t count)
{
    const std::size_t n = count / 3;
    // Fewer than two points have no position j / (n - 1).
    if (!ramp || !lut || n < 2) {
        return 0;
    }
    std::vector<double> points(256);
    std::array<std::vector<double>, 3> values;
    for (auto& v : values) {
        v.resize(256);
    }
    for (int i = 0; i < 256; ++i) {
        points[i] = i / 255.0;
        for (int c = 0; c < 3; ++c) {
            values[c][i] = ramp[c * 256 + i] / 65535.0;
        }
    }
    ChannelSplines splines(points, values);
    // With count 3072, n is 1024 and j = 1023 lands exactly on x = 1. Results are not limited
    // here, so a spline may pass slightly outside 0..1.
    for (std::size_t j = 0; j < n; ++j) {
        const double x = static_cast<double>(j) / static_cast<double>(n - 1);
        for (int c = 0; c < 3; ++c) {
            lut[3 * j + c] = splines.channels[c].Evaluate(x);
        }
    }
    return 1;
}

int ResampleLutToRamp(std::uint16_t* ramp, const double* lut, std::size_t count)
{
    const std::size_t n = count / 3;
    std::vector<double> points(n);
    std::array<std::vector<double>, 3> values;
    for (auto& v : values) {
        v.resize(n);
    }
    for (std::size_t j = 0; j < n && lut; ++j) {
        points[j] = n > 1 ? static_cast<double>(j) / static_cast<double>(n - 1) : 0.0;
        for (int c = 0; c < 3; ++c) {
            values[c][j] = lut[3 * j + c];
        }
    }
    ChannelSplines splines(points, values); // raises before anything is written
    if (!ramp) {
        return 0;
    }
    for (int i = 0; i < 256; ++i) {
        for (int c = 0; c < 3; ++c) {
            // A spline can overshoot 0..1; the ramp entry is limited to 16 bits instead of wrapping.
            const double value = std::round(splines.channels[c].Evaluate(i / 255.0) * 65535.0);
            // NaN is replaced first because clamp would let it through, and converting it to an
            // integer is undefined.
            ramp[c * 256 + i] = static_cast<std::uint16_t>(std::clamp(std::isnan(value) ? 0.0 : value, 0.0, 65535.0));
        }
    }
    return 1;
}

void MultiplyMatrix3x3(const double* a, const double* b, double* out)
{
    // Collected in a local array, since writing straight to out would destroy inputs still to be
    // read when it is a or b.
    double product[9];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            product[3 * i + j] = a[3 * i] * b[j] + a[3 * i + 1] * b[3 + j] + a[3 * i + 2] * b[6 + j];
        }
    }
    std::copy(product, product + 9, out);
}

void Test3DLut(std::uint32_t* table)
{
    if (!table) {
        return;
    }
    for (int r = 0; r < 17; ++r) {
        for (int g = 0; g < 17; ++g) {
            for (int b = 0; b < 17; ++b) {
                // Blue varies fastest: r = 16, g = 0, b = 1 is word 4625 and gets red 1023, green
                // 0, blue 64.
                std::uint32_t& word = table[(r * 17 + g) * 17 + b];
                word = (word & 0xC0000000u) | (static_cast<std::uint32_t>(Grid(r)) << 20) |
                       (static_cast<std::uint32_t>(Grid(g)) << 10) | static_cast<std::uint32_t>(Grid(b));
            }
        }
    }
    Platform::WriteConsoleLine("HW 3D LUT Test");
}
