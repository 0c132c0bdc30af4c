/*
 * Converts between linear and encoded colour values and reads primary chromaticities from text.
 * The single-precision curves serve the vector forms through one helper, and the matrix form picks
 * a vector form by type; the double-precision curves stand apart. Nothing here keeps state, so the
 * functions can be called in any order.
 */
#include "Vistrel/display/TransferCurves.h"

#include <cmath>
#include <cstdlib>

namespace ColorMath {

namespace {

template <class Curve>
void EachComponent(std::array<double, 3>& v, Curve curve)
{
    for (double& c : v) {
        c = static_cast<double>(curve(static_cast<float>(c)));
    }
}

// The leading number of a text, 0 for an empty or non-numeric one.
double LeadingNumber(const std::string& text) { return text.empty() ? 0.0 : std::strtod(text.c_str(), nullptr); }

} // namespace

float EncodeRec709(float x)
{
    if (static_cast<double>(x) <= -0.018) {
        return 0.099f - 1.099f * std::pow(-x, 0.45f);
    }
    if (x < 0.018f) {
        return static_cast<float>(4.5 * static_cast<double>(x));
    }
    return 1.099f * std::pow(x, 0.45f) - 0.099f;
}

float EncodeAdobeRgb(float x)
{
    constexpr float kExponent = 0.45470694f; // the float nearest 256/563
    // std::pow of a negative base with a fractional exponent is NaN, so the sign is taken off
    // first and put back.
    return x >= 0 ? std::pow(x, kExponent) : -std::pow(-x, kExponent);
}

float EncodeSrgb(float x)
{
    if (x <= 0.0031308f) {
        return 12.92f * x;
    }
    return 1.055f * std::pow(x, 0.41666666f) - 0.055f;
}

float EncodeGamma(float x, float gamma)
{
    // The default gamma 2.19921875 is 563/256, which gives the same exponent as the Adobe RGB
    // curve.
    const float e = static_cast<float>(1.0 / static_cast<double>(gamma));
    return x >= 0 ? std::pow(x, e) : -std::pow(-x, e);
}

void EncodeRec709Vector(std::array<double, 3>& v) { EachComponent(v, EncodeRec709); }
void EncodeAdobeRgbVector(std::array<double, 3>& v) { EachComponent(v, EncodeAdobeRgb); }
void EncodeSrgbVector(std::array<double, 3>& v) { EachComponent(v, EncodeSrgb); }
void EncodeGammaVector(std::array<double, 3>& v, float gamma)
{
    EachComponent(v, [gamma](float x) { return EncodeGamma(x, gamma); });
}

double DecodeSrgb(double x)
{
    const double a = std::fabs(x);
    const double decoded = a <= 0.04045 ? a / 12.92 : std::pow((a + 0.055) / 1.055, 2.4);
    return x < 0 ? -decoded : decoded;
}

// Unlike EncodeSrgb, this one mirrors negative input.
double EncodeSrgbPrecise(double x)
{
    const double a = std::fabs(x);
    double encoded;
    if (a <= 0.0031308) {
        encoded = 12.92 * a;
    } else if (a == 1.0) {
        // Pins full scale to exactly 1 instead of leaving it to the rounding of 1.055 - 0.055.
        encoded = 1.0;
    } else {
        encoded = 1.055 * std::pow(a, 0.4166666666666667) - 0.055;
    }
    return x < 0 ? 0.0 - encoded : encoded;
}

double EncodeGammaPrecise(double x, double gamma)
{
    return x >= 0 ? std::pow(x, 1.0 / gamma) : -std::pow(-x, 1.0 / gamma);
}

void EncodeMatrix(const std::array<double, 9>& in, int type, std::array<double, 9>& out, float gamma)
{
    // Column by column through the vector forms.
    for (int column = 0; column < 3; ++column) {
        // Elements are stored row by row, so column 0 is 0, 3 and 6. The column is copied before
        // it is written back, so in and out may be the same array.
        std::array<double, 3> v = {in[column], in[3 + column], in[6 + column]};
        switch (type) {
        case 0: EncodeGammaVector(v, gamma); break;
        case 2: EncodeSrgbVector(v); break;
        case 3: EncodeAdobeRgbVector(v); break;
        case 4: EncodeRec709Vector(v); break;
        default: break;
        }
        out[column] = v[0];
        out[3 + column] = v[1];
        out[6 + column] = v[2];
    }
}

int ClampMatrix(std::array<double, 9>& m)
{
    for (double& v : m) {
        v = v > 1.0 ? 1.0 : (v >= 0.0 ? v : 0.0);
    }
    return 1;
}

int ParsePrimary(int kind, const std::string& text, PrimaryTriples& primaries)
{
    static const char* const keys[4][2] = {{"Rx", "Ry"}, {"Gx", "Gy"}, {"Bx", "By"}, {"Wx", "Wy"}};
    if (kind < 0 || kind > 3) {
        return 0;
    }
    for (int k = 0; k < 2; ++k) {
        // In "Rx=0.64 Ry=0.33" the key Rx is at 0, so the value text is "0.64 " from position 3;
        // the number ends at the space.
        const auto p = text.find(keys[kind][k]);
        // A key that ends the text has no value after it: the value is missing.
        const std::string value = p != std::string::npos && p + 3 <= text.size() ? text.substr(p + 3, 5) : std::string();
        primaries[3 * kind + k] = static_cast<float>(LeadingNumber(value));
    }
    return 0;
}

} // namespace ColorMath
