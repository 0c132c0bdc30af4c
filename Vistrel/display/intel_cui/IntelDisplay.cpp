/*
 * Packs colour requests for one display into fixed byte records and passes them to the driver
 * behind driver_. The 3D table, the colour-space block and saturation go through ColorPart, while
 * the gamma ramp, the view clone and the table switches call driver_ directly; without a fitting
 * driver these requests return FALSE. SetColorMatrix, SetDisplayGamutAndWhitePoint and ResetColor
 * all build a transform record that ends in WriteColorSpace, which sends bytes 16 to 107 and keeps
 * a copy in lastColorSpace_. Caller buffers are checked for size first and then worked on through
 * local copies.
 */
#include "Vistrel/display/intel_cui/IntelDisplay.h"

#include "Platform/core/Clock.h"
#include "Vistrel/display/DisplaySystem.h"
#include "Vistrel/display/SplineInterpolation.h"
#include "Vistrel/display/TraceLog.h"
#include "Vistrel/display/colormath/IntelColorMathDisplay.h"
#include "Vistrel/display/intel_cui/CuiIdentityLut.h"
#include "Vistrel/display/intel_cui/IntelNODDCDriver.h"

#include <algorithm>
#include <cstring>

namespace {

// Layout used below: a DWORD flag at byte 0, a float at 4 and four DWORDs from 8 to 23.
constexpr DWORD kColorRecord = 24;

// memcpy keeps these writes valid at any alignment; the caller must leave four bytes of room after
// the offset.
void PutU32(BYTE* bytes, std::size_t offset, DWORD value) { std::memcpy(bytes + offset, &value, 4); }
void PutFloat(BYTE* bytes, std::size_t offset, float value) { std::memcpy(bytes + offset, &value, 4); }

// The 256 entries of one channel through an Akima spline, back at the same
// points; the value x 65535 is kept within 16 bits.
void SmoothChannel(const std::uint16_t* in, std::uint16_t* out)
{
    std::vector<double> points(256), values(256), slopes, coefficients;
    for (int i = 0; i < 256; ++i) {
        points[i] = i / 255.0;
        values[i] = in[i] / 65535.0;
    }
    // The Akima step yields only the slopes, which the Hermite step needs as input for its
    // coefficients, so the two cannot change places.
    AkimaSplineInterpolation::Build(points, values, slopes);
    CubicHermiteSplineInterpolation::Build(points, values, slopes, coefficients);
    SplineInterpolation spline;
    spline.SetCoefficients(points, coefficients);
    for (int j = 0; j < 256; ++j) {
        const float value = static_cast<float>(spline.Evaluate(j / 255.0));
        const double scaled = static_cast<double>(value) * 65535.0;
        // A spline can overshoot its points near a steep step, and converting an out-of-range
        // double to 16 bits is undefined, so the clamp must come before the cast. The cast cuts
        // off the fraction: 256.9 becomes 256.
        out[j] = static_cast<std::uint16_t>(std::clamp(scaled, 0.0, 65535.0));
    }
}

} // namespace

BOOL CIntelDisplay::GetVendorRecord(void* buffer, DWORD size) const
{
    if (!buffer || size < CuiDisplayRecord::kSize) {
        return FALSE;
    }
    std::memcpy(buffer, record_.bytes.data(), CuiDisplayRecord::kSize);
    return TRUE;
}

// Replaces the whole record, display id and EDID included. Enumeration calls it twice, first so
// the display number can be looked up and again once the EDID is known.
BOOL CIntelDisplay::SetVendorRecord(const void* record, DWORD size)
{
    if (!record || size < CuiDisplayRecord::kSize) {
        return FALSE;
    }
    std::memcpy(record_.bytes.data(), record, CuiDisplayRecord::kSize);
    return TRUE;
}

// The cast must be dynamic, since a static_cast cannot go down through the virtual enumeration
// base. It gives nullptr both for no driver and for one without the colour part, so callers need a
// single test.
CIntelNODDCDriver* CIntelDisplay::ColorPart() const { return dynamic_cast<CIntelNODDCDriver*>(driver_); }

BOOL CIntelDisplay::GetViewClone(std::string* text)
{
    return driver_ && text ? driver_->GetViewClone(this, text) : FALSE;
}

BOOL CIntelDisplay::GetColorFeatureData(void* buffer, DWORD length)
{
    auto* colour = ColorPart();
    if (!colour || !buffer || length < kLutBytes) {
        return FALSE;
    }
    // One table is 4913 x 4 = 19652 bytes and the limit is 20000, so a 30000-byte buffer has only
    // its first 20000 bytes exchanged. The copy starts with the caller's bytes and is written back
    // only on success.
    const DWORD taken = std::min(length, kCopyLimit);
    std::vector<BYTE> copy(static_cast<BYTE*>(buffer), static_cast<BYTE*>(buffer) + taken);
    if (!colour->Get3DLut(this, copy.data(), taken)) {
        return FALSE;
    }
    std::memcpy(buffer, copy.data(), taken);
    return TRUE;
}

BOOL CIntelDisplay::Set3DLut(const void* table, DWORD length)
{
    auto* colour = ColorPart();
    if (!colour || !table || length < kLutBytes) {
        return FALSE;
    }
    const DWORD taken = std::min(length, kCopyLimit);
    std::vector<BYTE> copy(static_cast<const BYTE*>(table), static_cast<const BYTE*>(table) + taken);
    return colour->Set3DLut(this, copy.data(), taken);
}

// The length is only read, as the room available, and is capped at 8192; it is not set to the
// number of bytes returned. On failure the caller's buffer stays unchanged.
BOOL CIntelDisplay::GetDisplayGamut(void* buffer, DWORD* length)
{
    auto* colour = ColorPart();
    if (!colour || !buffer || !length) {
        return FALSE;
    }
    const DWORD taken = std::min(*length, kScratchSize);
    std::vector<BYTE> copy(static_cast<BYTE*>(buffer), static_cast<BYTE*>(buffer) + taken);
    if (!colour->GetDisplayGamut(this, copy.data(), taken)) {
        return FALSE;
    }
    std::memcpy(buffer, copy.data(), taken);
    return TRUE;
}

BOOL CIntelDisplay::SetDisplayGamut(const void* data, DWORD length)
{
    auto* colour = ColorPart();
    return colour ? colour->SetDisplayGamut(this, data, length) : FALSE;
}

BOOL CIntelDisplay::SetDisplayGamutAndWhitePoint(ColorTransformRecord* record)
{
    return record ? WriteColorSpace(reinterpret_cast<const BYTE*>(record)) : FALSE;
}

// Reads up to byte 107 of the record, so shorter ones must not be passed. The block moves to the
// start of the scratch buffer, and lastColorSpace_ changes only when the driver accepts it.
BOOL CIntelDisplay::WriteColorSpace(const BYTE* record)
{
    std::vector<BYTE> scratch(kScratchSize, 0);
    std::memcpy(scratch.data(), record + 16, kCscBlock);
    const BOOL written = SetDisplayGamut(scratch.data(), kCscBlock);
    if (written) {
        std::memcpy(lastColorSpace_.data(), scratch.data(), kCscBlock);
    }
    return written;
}

BOOL CIntelDisplay::GetDisplayGamutAndWhitePoint(void* record, DWORD size)
{
    if (!record || size < kTransformRecord) {
        return FALSE;
    }
    std::vector<BYTE> scratch(kScratchSize, 0);
    DWORD length = kCscBlock;
    const BOOL read = GetDisplayGamut(scratch.data(), &length);
    CLumiraDisplaySystem::Trace(MainTrace().get(), 3, "GetDisplayGamutAndWhitePoint - bRet: %d", read);
    // The block goes back to offset 16, where WriteColorSpace reads it, so the record's first 16
    // bytes keep the caller's values.
    std::memcpy(static_cast<BYTE*>(record) + 16, scratch.data(), kCscBlock);
    std::memcpy(lastColorSpace_.data(), scratch.data(), kCscBlock);
    CLumiraDisplaySystem::Trace(MainTrace().get(), 3, "GetDisplayGamutAndWhitePoint - COMPLETE");
    return read;
}

BOOL CIntelDisplay::SetDriverGammaRamp(const void* record, DWORD size)
{
    if (!driver_ || !record || size < kRampRecord) {
        return FALSE;
    }
    std::vector<std::uint16_t> in(768);
    std::memcpy(in.data(), static_cast<const BYTE*>(record) + 20, 768 * 2);
    // The caller's 20 header bytes are not forwarded; the driver gets zeros there. The channels
    // follow at bytes 20, 532 and 1044, and the last one ends at 1556.
    std::vector<BYTE> out(kRampRecord, 0);
    for (int channel = 0; channel < 3; ++channel) {
        std::uint16_t smoothed[256];
        SmoothChannel(in.data() + channel * 256, smoothed);
        std::memcpy(out.data() + 20 + channel * 512, smoothed, sizeof smoothed);
    }
    return driver_->SetDisplayGamma(this, out.data(), kRampRecord);
}

BOOL CIntelDisplay::GetDriverGammaRamp(void* record, DWORD size)
{
    if (!driver_ || !record || size < kRampRecord) {
        return FALSE;
    }
    std::vector<BYTE> text(kRampRecord, 0);
    const BOOL read = driver_->GetDisplayGamma(this, text.data(), kRampRecord);
    if (read) {
        std::memcpy(static_cast<BYTE*>(record) + 20, text.data() + 20, kRampRecord - 20);
    }
    return read;
}

BOOL CIntelDisplay::ResetColor()
{
    if (colorKind_ == 0 || colorKind_ == 2) {
        BYTE record[kTransformRecord] = {};
        const float one = 1.0f;
        // Two 3x3 float matrices start at bytes 24 and 60. Stepping by 16 bytes puts the ones on
        // the diagonal, at 24, 40 and 56 for the first. Byte 16 stays 0 here, where SetColorMatrix
        // stores 1.
        for (std::size_t matrix : {16 + 8, 16 + 44}) {
            for (int i = 0; i < 3; ++i) {
                std::memcpy(record + matrix + (i * 3 + i) * 4, &one, 4);
            }
        }
        PutU32(record, 16 + 88, 1);
        WriteColorSpace(record);
        // The same block is sent on both sides of this pause, so a reset blocks its caller for
        // about a tenth of a second.
        Platform::GetClock().SleepFor(Platform::Milliseconds(100));
        WriteColorSpace(record);

        std::vector<BYTE> ramp(kRampRecord, 0);
        for (int channel = 0; channel < 3; ++channel) {
            for (int i = 0; i < 256; ++i) {
                // Multiplying by 257 spreads 8 bits over the full 16-bit range: 0 stays 0, 128
                // gives 32896 and 255 gives 65535.
                const std::uint16_t value = static_cast<std::uint16_t>(i * 257);
                std::memcpy(ramp.data() + 20 + (channel * 256 + i) * 2, &value, 2);
            }
        }
        SetDriverGammaRamp(ramp.data(), kRampRecord);
        ResetDriver3DLut();
    }
    // Runs for every colorKind_, also when the driver steps above were skipped.
    RestoreOriginalGammaRamp();
    return TRUE;
}

BOOL CIntelDisplay::ResetDriver3DLut()
{
    auto* colour = ColorPart();
    if (!colour) {
        return FALSE;
    }
    // The identity table differs between the two modes, so a switch of mode calls for a new reset
    // to match it.
    if (colour->IsHardware3DLutEnabled()) {
        BuildHardwareIdentity3DLut(lut_.data());
    } else {
        BuildIdentity3DLut(lut_.data());
    }
    return colour->Set3DLut(this, lut_.data(), kLutBytes);
}

BOOL CIntelDisplay::SetColorMatrix(const double* coefficients)
{
    if (!coefficients) {
        return FALSE;
    }
    // The Intel kind's colour-transform record: enabled, the nine values as the
    // second matrix in column order, flag 1.
    BYTE record[176] = {};
    PutU32(record, 16, 1);
    const int columnOrder[9] = {0, 3, 6, 1, 4, 7, 2, 5, 8};
    for (int i = 0; i < 9; ++i) {
        // Swaps rows and columns: coefficients[3] lands at byte 64 and coefficients[1] at byte 72.
        // The ninth value ends at byte 95.
        PutFloat(record, 60 + i * 4, static_cast<float>(coefficients[columnOrder[i]]));
    }
    PutU32(record, 104, 1);
    return WriteColorSpace(record);
}

BOOL CIntelDisplay::SetSaturation(int value, int flag)
{
    auto* colour = ColorPart();
    if (!colour) {
        return FALSE;
    }
    BYTE record[kColorRecord] = {};
    // Any flag other than 1 is sent as 0, and the record's last 16 bytes stay zero.
    PutU32(record, 0, flag == 1 ? 1 : 0);
    PutFloat(record, 4, static_cast<float>(value));
    return colour->SetDisplayColor(this, record, kColorRecord);
}

BOOL CIntelDisplay::GetColorAdjustments(int flag, float* first, DWORD* second, DWORD* third, DWORD* fourth,
                                        DWORD* fifth)
{
    auto* colour = ColorPart();
    if (!colour || !first) {
        return FALSE;
    }
    BYTE record[kColorRecord] = {};
    // The record is input as well as output, so the flag must be set before the driver is asked.
    PutU32(record, 0, flag == 1 ? 1 : 0);
    if (!colour->GetDisplayColor(this, record, kColorRecord)) {
        return FALSE;
    }
    std::memcpy(first, record + 4, 4);
    DWORD* rest[4] = {second, third, fourth, fifth};
    for (int i = 0; i < 4; ++i) {
        if (rest[i]) {
            std::memcpy(rest[i], record + 8 + i * 4, 4);
        }
    }
    return TRUE;
}

// The size counts entries, not bytes, and is also the return value, so success is 4913 rather than
// TRUE. A null pointer is allowed.
BOOL CIntelDisplay::Get3DLutSize(DWORD* size)
{
    lut3DSize_ = k3DLutSize;
    if (size) {
        *size = lut3DSize_;
    }
    return static_cast<BOOL>(lut3DSize_);
}

BOOL CIntelDisplay::Get1DLutSize(DWORD* size)
{
    lut1DSize_ = k1DLutSize;
    if (size) {
        *size = lut1DSize_;
    }
    return static_cast<BOOL>(lut1DSize_);
}

BOOL CIntelDisplay::EnableSoftware3DLut(BOOL value) { return driver_ ? driver_->EnableSoftware3DLut(value) : FALSE; }

BOOL CIntelDisplay::EnableHardware3DLut(BOOL flag) { return driver_ ? driver_->EnableHardware3DLut(flag) : FALSE; }

BOOL CIntelDisplay::IsHardware3DLutEnabled() const { return driver_ ? driver_->IsHardware3DLutEnabled() : FALSE; }

BOOL CIntelDisplay::IsSaturationSupported() const
{
    return driver_ ? driver_->is_saturation_supported(const_cast<CIntelDisplay*>(this)) : FALSE;
}

std::shared_ptr<ColorMathDisplay> CIntelDisplay::MakeColorMath(const std::string& monitorId)
{
    return std::make_shared<IntelColorMathDisplay>(*this, monitorId);
}
