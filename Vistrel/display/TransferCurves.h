// The transfer curves of the colour maths (sRGB, Rec. 709, Adobe RGB, pure
// power laws) and the reading of primary chromaticities from key texts. The
// single-precision curves compute in float with float constants, as the
// display objects expect when they resample gamma tables; the vector and
// matrix forms narrow each component to float, apply the curve and widen it.
#pragma once

#include <array>
#include <string>

namespace ColorMath {

// The gamma of a colour maths object after construction.
inline constexpr float kDefaultGamma = 2.19921875f;

float EncodeRec709(float x);
float EncodeAdobeRgb(float x);
// 12.92 x up to 0.0031308, negative inputs included (no mirroring).
float EncodeSrgb(float x);
// x^(1/gamma), mirrored for negative x.
float EncodeGamma(float x, float gamma);
void EncodeRec709Vector(std::array<double, 3>& v);
void EncodeAdobeRgbVector(std::array<double, 3>& v);
void EncodeSrgbVector(std::array<double, 3>& v);
void EncodeGammaVector(std::array<double, 3>& v, float gamma);

double DecodeSrgb(double x);
double EncodeSrgbPrecise(double x);
double EncodeGammaPrecise(double x, double gamma);

enum class TransferType { Gamma = 0, Linear = 1, Srgb = 2, AdobeRgb = 3, Rec709 = 4 };
// Every element through the curve of `type` (0 gamma, 2 sRGB, 3 Adobe RGB,
// 4 Rec. 709); 1 and any other value copy the elements.
void EncodeMatrix(const std::array<double, 9>& in, int type, std::array<double, 9>& out, float gamma = kDefaultGamma);

// Every element below 0 becomes 0, above 1 becomes 1 (NaN becomes 0). Always 1.
int ClampMatrix(std::array<double, 9>& m);

// Four xyY triples of singles: red, green, blue, white.
using PrimaryTriples = std::array<float, 12>;

// Kind 0 to 3 reads "Rx"/"Ry", "Gx"/"Gy", "Bx"/"By" or "Wx"/"Wy": each value
// is the number at most five characters long that starts three characters
// after the key's first occurrence; a missing key, or one that ends the text,
// stores 0. Y is left as it was; other kinds change nothing. Always 0.
int ParsePrimary(int kind, const std::string& text, PrimaryTriples& primaries);

} // namespace ColorMath
