/*
 * Expresses the conversion in force and its white as chromaticities, either as eight singles or as
 * integers in the driver block. GetConversionMatrix reads the native tables, so Initialize has to
 * run first. BuildDriverConversion instead takes the primaries chosen by SetPrimarySource and
 * rebuilds the shared work matrices from them. SelectColorSpace replaces conversion and white
 * together from a named record.
 */
#include "Vistrel/display/colormath/ATIColorMathDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using ColorMath::Vector;

namespace {

// x and y of an XYZ; 0, 0 for one without light.
std::array<double, 2> Chromaticity(const Vector& xyz)
{
    // {0.95047, 1, 1.08883} sums to 3.0393 and gives about 0.3127, 0.3290.
    const double sum = xyz[0] + xyz[1] + xyz[2];
    if (sum == 0.0 || !std::isfinite(sum)) {
        return {0.0, 0.0};
    }
    return {xyz[0] / sum, xyz[1] / sum};
}

// A coordinate x 10000, truncated toward zero and held to the int range.
std::int32_t Coordinate(double value)
{
    const double scaled = std::trunc(value * 10000.0);
    // Tested before the clamp, which would let a NaN through to an undefined cast.
    if (!std::isfinite(scaled)) {
        return 0;
    }
    constexpr double kLow = std::numeric_limits<std::int32_t>::min();
    constexpr double kHigh = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(scaled, kLow, kHigh));
}

} // namespace

ATIColorMathDisplay::ATIColorMathDisplay(CDisplay& display, std::string modelId)
    : ColorMathDisplay(display, std::move(modelId), 16, 16)
{
}

bool ATIColorMathDisplay::GetConversionMatrix(void* out, std::size_t size)
{
    if (!out || size < kConversionSize) {
        return false;
    }
    const Matrix p = ColorMath::TransformColumns(ColorMath::ToDouble(currentConversion_), nativeAdapted_[ColorMath::kD65Index]);
    // The divisions by y below need a usable white. Initialize leaves 0, 0, so this default
    // applies until a white is set, and it is stored for later calls.
    if ((whiteXy_[0] == 0.0f && whiteXy_[1] == 0.0f) || whiteXy_[1] == 0.0f || !std::isfinite(whiteXy_[0]) ||
        !std::isfinite(whiteXy_[1])) {
        whiteXy_ = {0.3129f, 0.3293f};
        whiteXyz_ = {0.9501975f, 1.0f, 1.0865473f};
    }
    const double wx = whiteXy_[0], wy = whiteXy_[1];
    const double x = wx / wy;
    const double z = static_cast<double>(static_cast<float>(1.0 - wx - wy)) / wy;
    primariesWhite_ = {x, 1.0, z};
    float values[8] = {};
    for (int k = 0; k < 3; ++k) {
        const auto xy = Chromaticity(ColorMath::MatrixColumn(p, k));
        values[2 * k] = static_cast<float>(xy[0]);
        values[2 * k + 1] = static_cast<float>(xy[1]);
    }
    const auto white = Chromaticity(primariesWhite_);
    values[6] = static_cast<float>(white[0]);
    values[7] = static_cast<float>(white[1]);
    // SetWhiteFromRgb leaves a white of arbitrary luminance; the first read after it rescales that
    // to Y = 1, so {0.475, 0.5, 0.544} becomes {0.95, 1, 1.088}.
    if (whitePending_) {
        whitePending_ = 0;
        whiteXyz_ = {static_cast<float>(x), 1.0f, static_cast<float>(z)};
    }
    std::memcpy(out, values, sizeof values);
    return true;
}

void ATIColorMathDisplay::SelectColorSpace(std::string name)
{
    if (const ColorSpaceEntry* entry = FindColorSpace(name)) {
        // The record holds nine matrix values followed by the white's XYZ.
        std::copy(entry->gamut.begin(), entry->gamut.begin() + 9, currentConversion_.begin());
        whiteXyz_ = {entry->gamut[9], entry->gamut[10], entry->gamut[11]};
        const auto xy = Chromaticity({whiteXyz_[0], whiteXyz_[1], whiteXyz_[2]});
        whiteXy_ = {static_cast<float>(xy[0]), static_cast<float>(xy[1])};
    }
}

int ATIColorMathDisplay::BuildDriverConversion(const Matrix& matrix, ConversionBlock& out)
{
    requestedConversion_ = matrix;
    PrimaryTriples primaries{};
    int result = 1;
    if (amdPrimarySource_ == 0 || amdPrimarySource_ == 0x20) {
        primaries = parsedPrimaries_;
    } else if (amdPrimarySource_ == kRec709Source) {
        primaries = rec709Primaries_;
    } else {
        result = 0;
    }
    // Runs for an unknown source too: its zero primaries leave the work tables at the identity.
    const bool spans = BuildRgbToXyzFromXyY(primaries);
    amdMatrix_ = workMatrix_;
    amdInverse_ = workInverse_;
    conversionBlock_ = {};
    PutBlockInt(conversionBlock_, 0, 1);
    PutBlockInt(conversionBlock_, 16, 3);
    PutBlockInt(conversionBlock_, 20, 16);
    PutBlockInt(conversionBlock_, 24, 16);
    if (result && spans) {
        const auto put = [this](std::size_t offset, const Vector& xyz) {
            const auto xy = Chromaticity(xyz);
            PutBlockInt(conversionBlock_, offset, Coordinate(xy[0]));
            PutBlockInt(conversionBlock_, offset + 4, Coordinate(xy[1]));
        };
        put(28, ColorMath::TransformVector(workMatrix_, {1.0, 1.0, 1.0}));
        for (int k = 0; k < 3; ++k) {
            // Row k is the RGB of primary k, whereas GetConversionMatrix reads columns. The
            // identity with Rec. 709 gives red 6399, 3300: the single 0.64 lies just below 0.64
            // and is truncated.
            put(36 + 8 * k, ColorMath::TransformVector(workMatrix_, {matrix[3 * k], matrix[3 * k + 1], matrix[3 * k + 2]}));
        }
    } else {
        // Zero primaries have no chromaticities: the coordinates stay 0.
        result = 0;
    }
    out = conversionBlock_;
    return result;
}

int ATIColorMathDisplay::SetPrimarySource(int source)
{
    // Any value is accepted here; an unknown one only shows as a 0 from BuildDriverConversion.
    amdPrimarySource_ = source;
    return 1;
}
