/*
 * Colour arithmetic on row-major 3x3 matrices, held in double while the constant tables of whites
 * and cone responses stay in single. Chromaticities go through ComputeRgbToXyz, which inverts the
 * primaries' matrix to find how much of each primary makes the white; the result can then be moved
 * to another white column by column through AdaptXyz. XyzToColorTemperature stands apart and walks
 * the table of isotemperature lines. The functions share no mutable state, so they need no order
 * of calls. Those that can fail report it by their return value and write their output only on
 * success.
 */
#include "Vistrel/display/colormath/Colorimetry.h"

#include <cmath>
#include <limits>

namespace ColorMath {

namespace {

// Keeps the rounding of the single-precision table: 0.8951f becomes the double nearest to that
// float, not to 0.8951.
Matrix Widen(const float (&m)[9])
{
    Matrix out{};
    for (std::size_t i = 0; i < 9; ++i) {
        out[i] = static_cast<double>(m[i]);
    }
    return out;
}

// The Bradford cone response and its inverse as tabulated with the method.
constexpr float kBradford[9] = {0.8951f, 0.2664f, -0.1614f, -0.7502f, 1.7135f, 0.0367f, 0.0389f, -0.0685f, 1.0296f};
// Rounded to seven decimals, so its product with kBradford is only close to the identity. Adapting
// between equal whites therefore shifts a colour slightly.
constexpr float kBradfordInverse[9] = {0.9869929f, -0.1470543f, 0.1599627f, 0.4323053f, 0.5183603f,
                                       0.0492912f, -0.0085287f, 0.0400428f, 0.9684867f};

// In the order of Illuminant.
constexpr float kWhites[kIlluminants][3] = {
    {1.09850f, 1.0f, 0.35585f}, {0.99072f, 1.0f, 0.85223f}, {0.98074f, 1.0f, 1.18232f}, {0.96422f, 1.0f, 0.82521f},
    {0.95682f, 1.0f, 0.92149f}, {0.95047f, 1.0f, 1.08883f}, {0.94972f, 1.0f, 1.22638f}, {1.00000f, 1.0f, 1.00000f},
    {0.99186f, 1.0f, 0.67393f}, {0.95041f, 1.0f, 1.08747f}, {1.00962f, 1.0f, 0.64350f},
};
// A, B, C, D50, D55, D65, D75, E, F2, F7, F11 by rising colour temperature.
constexpr std::size_t kAdaptedIndex[kIlluminants] = {0, 3, 9, 4, 6, 8, 10, 5, 2, 7, 1};

// Robertson's isotemperature lines: reciprocal temperature (1e-6 / K), u, v, slope.
struct IsotemperatureLine {
    double r, u, v, t;
};
// Must stay sorted by r, as the search interpolates between neighbours. The first r is the
// smallest normal double instead of zero, which keeps 1 / r finite when a colour falls exactly on
// that line.
constexpr IsotemperatureLine kLines[31] = {
    {std::numeric_limits<double>::min(), 0.18006, 0.26352, -0.24341},
    {10e-6, 0.18066, 0.26589, -0.25479},  {20e-6, 0.18133, 0.26846, -0.26876},
    {30e-6, 0.18208, 0.27119, -0.28539},  {40e-6, 0.18293, 0.27407, -0.30470},
    {50e-6, 0.18388, 0.27709, -0.32675},  {60e-6, 0.18494, 0.28021, -0.35156},
    {70e-6, 0.18611, 0.28342, -0.37915},  {80e-6, 0.18740, 0.28668, -0.40955},
    {90e-6, 0.18880, 0.28997, -0.44278},  {100e-6, 0.19032, 0.29326, -0.47888},
    {125e-6, 0.19462, 0.30141, -0.58204}, {150e-6, 0.19962, 0.30921, -0.70471},
    {175e-6, 0.20525, 0.31647, -0.84901}, {200e-6, 0.21142, 0.32312, -1.0182},
    {225e-6, 0.21807, 0.32909, -1.2168},  {250e-6, 0.22511, 0.33439, -1.4512},
    {275e-6, 0.23247, 0.33904, -1.7298},  {300e-6, 0.24010, 0.34308, -2.0637},
    {325e-6, 0.24792, 0.34655, -2.4681},  {350e-6, 0.25591, 0.34951, -2.9641},
    {375e-6, 0.26400, 0.35200, -3.5814},  {400e-6, 0.27218, 0.35407, -4.3633},
    {425e-6, 0.28039, 0.35577, -5.3762},  {450e-6, 0.28863, 0.35714, -6.7262},
    {475e-6, 0.29685, 0.35823, -8.5955},  {500e-6, 0.30505, 0.35907, -11.324},
    {525e-6, 0.31320, 0.35968, -15.628},  {550e-6, 0.32129, 0.36011, -23.325},
    {575e-6, 0.32931, 0.36038, -40.770},  {600e-6, 0.33724, 0.36051, -116.45},
};

} // namespace

Vector TransformVector(const Matrix& m, const Vector& v)
{
    return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
            m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
}

Matrix MultiplyMatrices(const Matrix& a, const Matrix& b)
{
    Matrix out{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            out[r * 3 + c] = a[r * 3] * b[c] + a[r * 3 + 1] * b[3 + c] + a[r * 3 + 2] * b[6 + c];
        }
    }
    return out;
}

Matrix TransposeMatrix(const Matrix& m) { return {m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8]}; }

// An index outside 0 to 2 leaves the matrix unchanged. MatrixColumn makes no such check, so its
// callers must pass 0 to 2.
void SetMatrixColumn(Matrix& m, int index, const Vector& v)
{
    if (index < 0 || index > 2) {
        return;
    }
    for (int r = 0; r < 3; ++r) {
        m[r * 3 + index] = v[r];
    }
}

Vector MatrixColumn(const Matrix& m, int index) { return {m[index], m[3 + index], m[6 + index]}; }

// Gives the same product as MultiplyMatrices(m, src); note that the arguments stand the other way
// round.
Matrix TransformColumns(const Matrix& src, const Matrix& m)
{
    Matrix out{};
    for (int c = 0; c < 3; ++c) {
        SetMatrixColumn(out, c, TransformVector(m, MatrixColumn(src, c)));
    }
    return out;
}

bool InvertMatrix(Matrix& out, const Matrix& m)
{
    // Cofactors of the first row. They serve twice, for the determinant and as the first column of
    // the inverse, so that column carries single-precision rounding while the other six entries
    // are formed in double.
    const float c00 = static_cast<float>(m[4] * m[8] - m[5] * m[7]);
    const float c10 = static_cast<float>(m[5] * m[6] - m[3] * m[8]);
    const float c20 = static_cast<float>(m[3] * m[7] - m[4] * m[6]);
    const float det = static_cast<float>(m[0] * c00 + m[1] * c10 + m[2] * c20);
    // The limit is absolute, not relative to the size of the entries: diag(1e-4, 1e-4, 1) has
    // determinant 1e-8 and is refused although an inverse exists. NaN would pass both comparisons,
    // hence the separate finite test.
    if (!std::isfinite(det) || (det > -1e-6f && det < 1e-6f)) {
        return false;
    }
    const double d = 1.0 / static_cast<double>(det);
    // The whole list is evaluated before the assignment, so `out` and `m` may be the same matrix.
    out = {c00 * d,
           (m[7] * m[2] - m[1] * m[8]) * d,
           (m[1] * m[5] - m[4] * m[2]) * d,
           c10 * d,
           (m[0] * m[8] - m[6] * m[2]) * d,
           (m[3] * m[2] - m[5] * m[0]) * d,
           c20 * d,
           (m[1] * m[6] - m[7] * m[0]) * d,
           (m[0] * m[4] - m[3] * m[1]) * d};
    return true;
}

MatrixF ToSingle(const Matrix& m)
{
    MatrixF out{};
    for (std::size_t i = 0; i < 9; ++i) {
        out[i] = static_cast<float>(m[i]);
    }
    return out;
}

Matrix ToDouble(const MatrixF& m)
{
    Matrix out{};
    for (std::size_t i = 0; i < 9; ++i) {
        out[i] = static_cast<double>(m[i]);
    }
    return out;
}

bool IsFinite(const Matrix& m)
{
    for (double v : m) {
        if (!std::isfinite(v)) {
            return false;
        }
    }
    return true;
}

bool ComputeRgbToXyz(const std::array<double, 8>& xy, RgbToXyz& out)
{
    Matrix m{};
    for (int k = 0; k < 3; ++k) {
        const double x = xy[2 * k], y = xy[2 * k + 1];
        // Each primary becomes a column (x, y, z) with z = 1 - x - y; its brightness is still open
        // and is settled by the scale below.
        SetMatrixColumn(m, k, {x, y, 1.0 - (x + y)});
    }
    const double xw = xy[6], yw = xy[7];
    Matrix inverse{};
    // The white is not part of m and needs its own finite tests. The inversion comes last because
    // it fills `inverse` only when it succeeds.
    if (yw == 0.0 || !IsFinite(m) || !std::isfinite(xw) || !std::isfinite(yw) || !InvertMatrix(inverse, m)) {
        return false;
    }
    // XYZ of the white at Y = 1. For (0.3127, 0.329) this is 0.3127 / 0.329 = 0.9505, 1, and
    // 0.3583 / 0.329 = 1.0891.
    const Vector white = {xw / yw, yw / yw, (1.0 - (yw + xw)) / yw};
    // Solves m * scale = white. Multiplying column k by scale[k] then makes each row of the matrix
    // add up to the white's X, Y or Z.
    const Vector scale = TransformVector(inverse, white);
    for (int k = 0; k < 3; ++k) {
        for (int r = 0; r < 3; ++r) {
            m[r * 3 + k] *= scale[k];
        }
    }
    // A white on an edge of the triangle leaves a primary without light.
    Matrix check{};
    if (!IsFinite(m) || !InvertMatrix(check, m)) {
        return false;
    }
    out = {m, scale, white};
    return true;
}

Vector AdaptXyz(const Vector& ws, const Vector& colour, const Vector& wd)
{
    const Matrix ma = Widen(kBradford);
    const Vector rs = TransformVector(ma, ws);
    const Vector rd = TransformVector(ma, wd);
    // One zero response is enough to give up, since each of the three is a divisor below.
    if (rs[0] == 0.0 || rs[1] == 0.0 || rs[2] == 0.0) {
        return colour;
    }
    const Matrix d = {rd[0] / rs[0], 0, 0, 0, rd[1] / rs[1], 0, 0, 0, rd[2] / rs[2]};
    // Read from right to left: to cone responses, scale each by the ratio of target to source
    // white, and back to XYZ.
    const Matrix a = MultiplyMatrices(MultiplyMatrices(Widen(kBradfordInverse), d), ma);
    return TransformVector(a, colour);
}

// Adaptation is linear, so adapting the three primaries adapts every RGB mixture of them, the
// white included.
Matrix AdaptRgbToXyz(const Matrix& m, const Vector& ws, const Vector& wd)
{
    Matrix out{};
    for (int c = 0; c < 3; ++c) {
        SetMatrixColumn(out, c, AdaptXyz(ws, MatrixColumn(m, c), wd));
    }
    return out;
}

int XyzToColorTemperature(const Vector& xyz, double& kelvin)
{
    // Black has no chromaticity. Three negative components also end here.
    if (xyz[0] < 1e-20 && xyz[1] < 1e-20 && xyz[2] < 1e-20) {
        return -1;
    }
    const double denominator = xyz[0] + 15.0 * xyz[1] + 3.0 * xyz[2];
    if (denominator == 0.0 || !std::isfinite(denominator)) {
        return -1;
    }
    // CIE 1960 u and v, the coordinates in which the table's lines are given.
    const double u = 4.0 * xyz[0] / denominator;
    const double v = 6.0 * xyz[1] / denominator;
    double previous = 0.0;
    for (std::size_t i = 0; i < 31; ++i) {
        // Vertical offset of the colour from line i. Its sign tells the side, so a change of sign
        // between neighbouring lines brackets the temperature.
        const double d = (v - kLines[i].v) - kLines[i].t * (u - kLines[i].u);
        if (i > 0 && ((d < 0.0 && previous >= 0.0) || (d >= 0.0 && previous < 0.0))) {
            // Dividing by the root turns vertical offsets into perpendicular distances. They
            // differ in sign, or one is zero, so dp - di cannot vanish. D65 has d = 0.0018 on the
            // 150e-6 line and -0.0105 on the 175e-6 line; p is about 0.15, the reciprocal
            // temperature 153.8e-6, and the result 6502 K.
            const double di = d / std::sqrt(1.0 + kLines[i].t * kLines[i].t);
            const double dp = previous / std::sqrt(1.0 + kLines[i - 1].t * kLines[i - 1].t);
            const double p = dp / (dp - di);
            kelvin = 1.0 / (kLines[i - 1].r + p * (kLines[i].r - kLines[i - 1].r));
            return 0;
        }
        previous = d;
    }
    return -1;
}

// `which` indexes the table unchecked, so kCount must not be passed.
Vector ReferenceWhite(Illuminant which)
{
    const auto& w = kWhites[static_cast<std::size_t>(which)];
    return {static_cast<double>(w[0]), static_cast<double>(w[1]), static_cast<double>(w[2])};
}

// D65, for example, gives 8, which is kD65Index. The eleven illuminants take 0 to 10, leaving 11
// for the native white.
std::size_t AdaptedIndex(Illuminant which) { return kAdaptedIndex[static_cast<std::size_t>(which)]; }

} // namespace ColorMath
