#include "Vistrel/display/colormath/ColorMathDisplay.h"

#include "Platform/display/GammaRamps.h"
#include "Vistrel/display/Display.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

namespace {

constexpr double kD65x = 0.3127;
constexpr double kD65y = 0.3290;

constexpr ColorPrimaries kSrgb{{0.64, 0.30, 0.15, kD65x}, {0.33, 0.60, 0.06, kD65y}};
constexpr ColorPrimaries kAdobeRgb{{0.64, 0.21, 0.15, kD65x}, {0.33, 0.71, 0.06, kD65y}};
constexpr ColorPrimaries kP3D65{{0.680, 0.265, 0.150, kD65x}, {0.320, 0.690, 0.060, kD65y}};

// The colour modes with a gamut of their own; "Native" and "Default" are the panel's.
const std::map<std::string, ColorPrimaries>& ModeGamuts()
{
    static const std::map<std::string, ColorPrimaries> gamuts = {
        {"Web(sRGB)", kSrgb},           {"sRGB D65", kSrgb},        {"BT.709", kSrgb},
        {"Photo(AdobeRGB)", kAdobeRgb}, {"Adobe RGB D65", kAdobeRgb},
        {"Movie(DCI-P3)", kP3D65},      {"P3 D65", kP3D65},
    };
    return gamuts;
}

bool IsPanelMode(const std::string& name) { return name == "Native" || name == "Default"; }

double Determinant(const double m[9])
{
    return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) + m[2] * (m[3] * m[7] - m[4] * m[6]);
}

bool Invert(const double m[9], double out[9])
{
    const double det = Determinant(m);
    if (!std::isfinite(det) || std::fabs(det) < 1e-12) {
        return false;
    }
    out[0] = (m[4] * m[8] - m[5] * m[7]) / det;
    out[1] = (m[2] * m[7] - m[1] * m[8]) / det;
    out[2] = (m[1] * m[5] - m[2] * m[4]) / det;
    out[3] = (m[5] * m[6] - m[3] * m[8]) / det;
    out[4] = (m[0] * m[8] - m[2] * m[6]) / det;
    out[5] = (m[2] * m[3] - m[0] * m[5]) / det;
    out[6] = (m[3] * m[7] - m[4] * m[6]) / det;
    out[7] = (m[1] * m[6] - m[0] * m[7]) / det;
    out[8] = (m[0] * m[4] - m[1] * m[3]) / det;
    return true;
}

void Multiply(const double a[9], const double b[9], double out[9])
{
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            out[r * 3 + c] = a[r * 3] * b[c] + a[r * 3 + 1] * b[3 + c] + a[r * 3 + 2] * b[6 + c];
        }
    }
}

} // namespace

bool ReadEdidPrimaries(const BYTE* edid, ColorPrimaries* primaries)
{
    if (!edid || !primaries) {
        return false;
    }
    const BYTE low[8] = {
        static_cast<BYTE>((edid[25] >> 6) & 3), static_cast<BYTE>((edid[25] >> 4) & 3),
        static_cast<BYTE>((edid[25] >> 2) & 3), static_cast<BYTE>(edid[25] & 3),
        static_cast<BYTE>((edid[26] >> 6) & 3), static_cast<BYTE>((edid[26] >> 4) & 3),
        static_cast<BYTE>((edid[26] >> 2) & 3), static_cast<BYTE>(edid[26] & 3),
    };
    ColorPrimaries read;
    for (int i = 0; i < 4; ++i) {
        read.x[i] = ((edid[27 + 2 * i] << 2) | low[2 * i]) / 1024.0;
        read.y[i] = ((edid[28 + 2 * i] << 2) | low[2 * i + 1]) / 1024.0;
    }
    double xyz[9];
    if (!PrimariesToXyz(read, xyz)) {
        return false;
    }
    *primaries = read;
    return true;
}

bool PrimariesToXyz(const ColorPrimaries& p, double out[9])
{
    for (int i = 0; i < 4; ++i) {
        if (!(p.y[i] > 0.0) || p.x[i] < 0.0 || p.x[i] + p.y[i] > 1.0) {
            return false;
        }
    }
    // Columns: XYZ of each primary at Y = 1, then scaled so that they add up to the white.
    double m[9];
    for (int c = 0; c < 3; ++c) {
        m[c] = p.x[c] / p.y[c];
        m[3 + c] = 1.0;
        m[6 + c] = (1.0 - p.x[c] - p.y[c]) / p.y[c];
    }
    double inverse[9];
    if (!Invert(m, inverse)) {
        return false;
    }
    const double white[3] = {p.x[3] / p.y[3], 1.0, (1.0 - p.x[3] - p.y[3]) / p.y[3]};
    for (int c = 0; c < 3; ++c) {
        const double scale = inverse[c * 3] * white[0] + inverse[c * 3 + 1] * white[1] + inverse[c * 3 + 2] * white[2];
        for (int r = 0; r < 3; ++r) {
            out[r * 3 + c] = m[r * 3 + c] * scale;
        }
    }
    return true;
}

ColorMathDisplay::ColorMathDisplay(CDisplay& display, std::string monitorId) : monitorId_(std::move(monitorId))
{
    deviceName_ = display.DeviceName();
    displayIndex_ = display.GetDisplayIndex();
    BYTE edid[256] = {};
    DWORD length = sizeof edid;
    if (display.GetEdid(edid, &length) && length >= 128) {
        std::memcpy(edid_.data(), edid, edid_.size());
        hasEdid_ = true;
    }
}

bool ColorMathDisplay::Initialize(int kind)
{
    kind_ = kind;
    const auto identity = Platform::IdentityGammaRamp();
    savedRamp_ = identity;
    currentRamp_ = identity;
    // A panel that states no usable gamut is taken as sRGB.
    if (!hasEdid_ || !ReadEdidPrimaries(edid_.data(), &native_)) {
        native_ = kSrgb;
    }
    target_ = native_;
    return true;
}

void ColorMathDisplay::SelectModeGamut(const std::string& name)
{
    if (IsPanelMode(name)) {
        target_ = native_;
    } else if (const auto it = ModeGamuts().find(name); it != ModeGamuts().end()) {
        target_ = it->second;
    }
}

void ColorMathDisplay::GetModeMatrix(double* out, std::size_t size) const
{
    if (!out || size < 9 * sizeof(double)) {
        return;
    }
    static constexpr double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    double nativeXyz[9], targetXyz[9], toNative[9];
    if (!PrimariesToXyz(native_, nativeXyz) || !PrimariesToXyz(target_, targetXyz) || !Invert(nativeXyz, toNative)) {
        std::memcpy(out, kIdentity, sizeof kIdentity);
        return;
    }
    Multiply(toNative, targetXyz, out);
}

void ColorMathDisplay::ApplyModeGammaRamp(const std::string& name)
{
    // The built-in modes follow the panel's own tone curve.
    if (IsPanelMode(name) || ModeGamuts().contains(name)) {
        currentRamp_ = Platform::IdentityGammaRamp();
    }
    Upload(currentRamp_);
}

bool ColorMathDisplay::RestoreGammaRamp()
{
    currentRamp_ = savedRamp_;
    return Upload(currentRamp_);
}

bool ColorMathDisplay::Upload(const Ramp& ramp) const
{
    // A monitor's name ("\\.\DISPLAY1\Monitor0") names its source's device context.
    std::string device = deviceName_.empty() ? "\\\\.\\Display1" : deviceName_;
    if (const auto cut = device.find("\\Monitor"); cut != std::string::npos) {
        device.resize(cut);
    }
    HDC dc = Platform::CreateDC({}, device);
    if (!dc) {
        std::fputs("Could Not Retrieve Device Context Of The Desktop Window", stdout);
        return false;
    }
    const BOOL ok = Platform::SetDeviceGammaRamp(dc, ramp);
    Platform::DeleteDC(dc);
    return ok != FALSE;
}
