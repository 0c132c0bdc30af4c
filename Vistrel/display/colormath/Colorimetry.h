// The matrix colorimetry of the colour maths: 3x3 products and inversion,
// RGB to XYZ from chromaticities, Bradford adaptation, correlated colour
// temperature, and the built-in colorimetric constants (reference whites,
// Bradford matrices, isotemperature lines), each stored in single precision
// and widened where it is used.
#pragma once

#include <array>
#include <cstddef>

namespace ColorMath {

// Row-major.
using Matrix = std::array<double, 9>;
using MatrixF = std::array<float, 9>;
using Vector = std::array<double, 3>;
// Red x, red y, green x, green y, blue x, blue y, white x, white y.
using Chromaticities = std::array<float, 8>;

inline constexpr Matrix kIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1};
inline constexpr MatrixF kIdentityF = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// out = m v.
Vector TransformVector(const Matrix& m, const Vector& v);
// out = a b.
Matrix MultiplyMatrices(const Matrix& a, const Matrix& b);
Matrix TransposeMatrix(const Matrix& m);
void SetMatrixColumn(Matrix& m, int index, const Vector& v);
Vector MatrixColumn(const Matrix& m, int index);
// out = m src, column by column.
Matrix TransformColumns(const Matrix& src, const Matrix& m);
// Adjugate over a determinant rounded to single precision; false, `out`
// untouched, when that determinant lies within 1e-6 of zero.
bool InvertMatrix(Matrix& out, const Matrix& m);
MatrixF ToSingle(const Matrix& m);
Matrix ToDouble(const MatrixF& m);
bool IsFinite(const Matrix& m);

// RGB to XYZ of primaries given as (x, y) pairs, scaled so that RGB (1, 1, 1)
// is the white at Y = 1. False, nothing written, when the primaries span no
// gamut or the white has no luminance.
struct RgbToXyz {
    Matrix matrix{};
    Vector scale{};
    Vector white{};
};
bool ComputeRgbToXyz(const std::array<double, 8>& xy, RgbToXyz& out);

// Bradford adaptation of one colour from white `ws` to white `wd`; a source
// white without cone response leaves the colour as it is.
Vector AdaptXyz(const Vector& ws, const Vector& colour, const Vector& wd);
// Each column (one primary's XYZ) adapted.
Matrix AdaptRgbToXyz(const Matrix& m, const Vector& ws, const Vector& wd);

// Robertson's method: 0 with the temperature in kelvin, -1 (kelvin
// untouched) for black or a colour off the table.
int XyzToColorTemperature(const Vector& xyz, double& kelvin);

enum class Illuminant { A, B, C, D50, D55, D65, D75, E, F2, F7, F11, kCount };
inline constexpr std::size_t kIlluminants = static_cast<std::size_t>(Illuminant::kCount);
// XYZ at Y = 1, ASTM E308's five decimals in single precision.
Vector ReferenceWhite(Illuminant which);
// Index of an illuminant in the adapted-matrix tables, which run by rising
// colour temperature; the panel's own white is kNativeWhiteIndex.
std::size_t AdaptedIndex(Illuminant which);
inline constexpr std::size_t kNativeWhiteIndex = 11;
inline constexpr std::size_t kD65Index = 8;

} // namespace ColorMath
