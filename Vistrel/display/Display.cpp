/*
 * Gives callers one checked face for a display: most requests test their arguments here and are
 * then passed to the driver with this display as the target. Identity texts are decoded from the
 * stored EDID without a driver call. Colour work joins two partners, the colour maths object made
 * by InitColorMath and the driver's matrix and look-up tables, and the stored colour kind decides
 * whether the driver side takes part. InitColorMath must therefore run before a colour mode can be
 * set.
 */
#include "Vistrel/display/Display.h"

#include "Vistrel/core/features/VcpCodes.h"
#include "Vistrel/display/Caching.h"
#include "Vistrel/display/DisplayCacheLayout.h"
#include "Vistrel/display/Driver.h"
#include "Vistrel/display/ColorTables.h"
#include "Vistrel/display/TraceLog.h"
#include "Vistrel/display/colormath/ColorMathDisplay.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

// The size has to cover the terminator too: a name of 12 characters needs 13 bytes. An unset name
// is a failure, and the buffer is then left alone.
bool CDisplay::GetDeviceName(char* buffer, std::size_t size) const
{
    if (!buffer || deviceName_.empty() || deviceName_.size() + 1 > size) {
        return false;
    }
    std::memcpy(buffer, deviceName_.c_str(), deviceName_.size() + 1);
    return true;
}

BOOL CDisplay::GetDriverInfo(DriverInfoRecord* record, DWORD* size)
{
    if (!driver_ || !record || !size || *size < sizeof(DriverInfoRecord)) {
        return FALSE;
    }
    // Works on a copy, so a failing driver leaves the caller's record unchanged, while the version
    // the caller filled in still reaches the driver.
    DriverInfoRecord filled = *record;
    if (!driver_->GetDriverInfo(&filled)) {
        return FALSE;
    }
    *record = filled;
    *size = sizeof(DriverInfoRecord);
    return TRUE;
}

BOOL CDisplay::GetDriverName(std::string* name) { return driver_ && name ? driver_->GetDriverName(name) : FALSE; }

BOOL CDisplay::SetDdcSupported(BOOL supported)
{
    ddcSupported_ = supported;
    return TRUE;
}

int CDisplay::GetDisplayInfo(int code, char* buffer, DWORD* length)
{
    const auto cache = GetDisplayCache();
    return cache && cache->GetDisplayInfo(this, code, buffer, length) >= 0 ? 1 : 0;
}

BOOL CDisplay::GetMonitorId(std::string* id) const
{
    const BYTE* edid = StoredEdid();
    if (!id || !edid) {
        return FALSE;
    }
    // The maker's letters are three 5-bit numbers in a big-endian word, with 1 for A; the product
    // code is stored low byte first. Bytes 8 to 11 of 04 43 34 12 give 0x0443, so 1, 2, 3, and the
    // text ABC1234.
    const unsigned word = (edid[8] << 8) | edid[9];
    char text[16];
    char letters[4] = {};
    for (int i = 0; i < 3; ++i) {
        const unsigned value = (word >> (10 - 5 * i)) & 0x1F;
        letters[i] = value >= 1 && value <= 26 ? static_cast<char>('A' + value - 1) : '?';
    }
    std::snprintf(text, sizeof text, "%s%02X%02X", letters, edid[11], edid[10]);
    *id = text;
    return TRUE;
}

// Offset 95 is the text start of the third 18-byte descriptor (90 + 5). A buffer of exactly five
// bytes gets the code without a terminator; one appears only from six bytes on.
BOOL CDisplay::GetPanelCode(char* buffer, DWORD size) const
{
    constexpr std::size_t kOffset = 95;
    constexpr std::size_t kLength = 5;
    const BYTE* edid = StoredEdid();
    if (!buffer || !edid) {
        return FALSE;
    }
    if (size <= kLength - 1) {
        // Too short for the code: cleared, and a failure rather than success.
        std::memset(buffer, 0, size);
        return FALSE;
    }
    std::memcpy(buffer, edid + kOffset, kLength);
    if (size > kLength) {
        buffer[kLength] = '\0';
    }
    return TRUE;
}

BOOL CDisplay::GetDescriptorText(BYTE tag, std::string* text) const
{
    const BYTE* edid = StoredEdid();
    if (!text || !edid) {
        return FALSE;
    }
    // The four descriptors start at 54, 72, 90 and 108. Zero in the first two bytes marks one that
    // holds no timing, and byte 3 is then its tag. The first match wins; text without a line feed
    // keeps all 13 bytes, padding included.
    for (std::size_t offset = 54; offset + 18 <= 126; offset += 18) {
        const BYTE* d = edid + offset;
        if (d[0] == 0 && d[1] == 0 && d[4] == 0 && d[3] == tag) {
            std::string found(reinterpret_cast<const char*>(d + 5), 13);
            if (const auto cut = found.find('\n'); cut != std::string::npos) {
                found.resize(cut);
            }
            *text = found;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CDisplay::GetMonitorSerialNumber(std::string* serial) const { return GetDescriptorText(0xFF, serial); }

BOOL CDisplay::GetMonitorName(std::string* name) const { return GetDescriptorText(0xFC, name); }

// Zero stands for not yet known: a failed read returns 0 and the next call asks the monitor again,
// while a non-zero version is kept and never read twice.
DWORD CDisplay::GetMccsVersion()
{
    if (mccsVersion_ == 0) {
        DWORD type = 0;
        DWORD maximum = 0;
        DWORD current = 0;
        // Type 0xFF is the answer of a display whose DDC/CI is off: nothing was read.
        if (GetVCPFeature(Lumira::VcpCode::VcpVersion, &type, &maximum, &current) && type != 0xFF) {
            mccsVersion_ = current & 0xFFFF;
        }
    }
    return mccsVersion_;
}

BOOL CDisplay::GetEdid(BYTE* buffer, DWORD* length)
{
    if (!driver_ || !buffer || !length) {
        return FALSE;
    }
    BYTE answer[256] = {};
    DWORD answerLength = sizeof answer;
    if (!driver_->GetEdidData(this, answer, &answerLength)) {
        return FALSE;
    }
    answerLength = std::min<DWORD>(answerLength, sizeof answer);
    // A buffer that is too small is not an error: nothing is copied, the needed length is stored
    // and the result is still TRUE. Callers must compare the length, for example 128 offered and
    // 256 returned.
    if (*length >= answerLength) {
        std::memcpy(buffer, answer, answerLength);
    }
    *length = answerLength;
    return TRUE;
}

BOOL CDisplay::SendCommand(const BYTE* bytes, DWORD length)
{
    return driver_ && bytes ? driver_->SendCommand(this, bytes, length) : FALSE;
}

// The driver appends the checksum on this road too.
BOOL CDisplay::SendCommandNoCrc(const BYTE* bytes, DWORD length) { return SendCommand(bytes, length); }

BOOL CDisplay::SendCommandRaw(const BYTE* bytes, DWORD length)
{
    return driver_ && bytes ? driver_->SendCommandRaw(this, bytes, length) : FALSE;
}

BOOL CDisplay::GetData(BYTE* buffer, DWORD length)
{
    if (!driver_ || !buffer || length == 0) {
        return FALSE;
    }
    // The driver receives the buffer with this first byte already set, so whatever the caller had
    // there is lost even when the read fails.
    buffer[0] = 0x6F;
    return driver_->GetData(this, buffer, length);
}

BOOL CDisplay::SetViewClone(const std::string& view) { return driver_ ? driver_->SetViewClone(this, view) : FALSE; }

// The kind is stored before anything can fail, so ResetColor follows the newest kind even without
// working colour maths. If the EDID gives no monitor id, the maths is made with an empty one.
int CDisplay::InitColorMath(int kind)
{
    colorKind_ = kind;
    std::string monitorId;
    GetMonitorId(&monitorId);
    colorMath_ = MakeColorMath(monitorId);
    // The names came from the colour maths replaced here.
    colorSpaceNames_.clear();
    colorMathReady_ = colorMath_ && colorMath_->Initialize(kind) ? TRUE : FALSE;
    return colorMathReady_;
}

int CDisplay::InitColorMathAlt(int kind) { return InitColorMath(kind); }

namespace {

// For these kinds the driver's matrix and tables take part in colour changes; for others only the
// colour maths does.
bool UsesHardwarePipeline(int kind) { return kind == 0 || kind == 2; }

} // namespace

BOOL CDisplay::SetColorMode(const std::string& name)
{
    if (!colorMath_) {
        return FALSE;
    }
    if (UsesHardwarePipeline(colorKind_)) {
        // The selection comes first because the conversion matrix is asked for without a name and
        // belongs to the selected colour space.
        colorMath_->SelectColorSpace(name);
        double matrix[9] = {};
        colorMath_->GetConversionMatrix(matrix, sizeof matrix);
        SetColorMatrix(matrix);
    }
    colorMath_->ApplyColorSpaceRamp(name);
    return TRUE;
}

// Only selects the colour space; unlike SetColorMode it sends no matrix and applies no ramp.
BOOL CDisplay::SetColorModeGamut(const std::string& name)
{
    if (!colorMath_) {
        return FALSE;
    }
    colorMath_->SelectColorSpace(name);
    return TRUE;
}

BOOL CDisplay::RestoreOriginalGammaRamp() { return colorMath_ && colorMath_->RestoreGammaRamp() ? TRUE : FALSE; }

BOOL CDisplay::ResetColor()
{
    if (UsesHardwarePipeline(colorKind_)) {
        static constexpr double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        SetColorMatrix(kIdentity);
        // A linear ramp in the driver's record form: a header left at zero, then three planar
        // channels. Entry 1 of channel 1 lies (256 + 1) * 2 = 514 bytes after the header.
        std::vector<BYTE> ramp(kDriverRampRecordSize, 0);
        for (int channel = 0; channel < 3; ++channel) {
            for (int i = 0; i < 256; ++i) {
                const auto value = static_cast<std::uint16_t>(i * 257);
                std::memcpy(ramp.data() + kDriverRampHeader + (channel * 256 + i) * 2, &value, 2);
            }
        }
        SetDriverGammaRamp(ramp.data(), kDriverRampRecordSize);
        ResetDriver3DLut();
    }
    if (colorMath_) {
        colorMath_->RestoreGammaRamp();
    }
    return TRUE;
}

// Accepts a 256-step ramp whatever the driver's table length is, by resampling it. The driver's
// count covers all three channels, so fewer than six entries leave less than two points and the
// call fails.
BOOL CDisplay::SetDriverGammaRamp(const void* record, DWORD size)
{
    DWORD count = 0;
    if (!driver_ || !record || size < kDriverRampRecordSize || !Get1DLutSize(&count) || count == 0) {
        return FALSE;
    }
    std::array<std::uint16_t, 768> ramp{};
    std::memcpy(ramp.data(), static_cast<const BYTE*>(record) + kDriverRampHeader, 768 * 2);
    std::vector<double> lut(count, 0.0);
    if (!ResampleRampToLut(ramp.data(), lut.data(), count)) {
        return FALSE;
    }
    return driver_->SetDisplayGamma(this, lut.data(), static_cast<DWORD>(lut.size() * sizeof(double)));
}

BOOL CDisplay::GetDriverGammaRamp(void* record, DWORD size)
{
    DWORD count = 0;
    if (!driver_ || !record || size < kDriverRampRecordSize || !Get1DLutSize(&count) || count == 0) {
        return FALSE;
    }
    std::vector<double> lut(count, 0.0);
    const BOOL answer = driver_->GetDisplayGamma(this, lut.data(), static_cast<DWORD>(lut.size() * sizeof(double)));
    if (answer) {
        std::array<std::uint16_t, 768> ramp{};
        // Resampling needs five points per channel, so a count below 15 raises; it is caught here
        // to keep the BOOL contract. The record is written only after success, and its header is
        // never touched.
        try {
            ResampleLutToRamp(ramp.data(), lut.data(), count);
        } catch (const std::runtime_error&) {
            return FALSE; // too few points to resample
        }
        std::memcpy(static_cast<BYTE*>(record) + kDriverRampHeader, ramp.data(), 768 * 2);
    }
    return answer;
}

// Reads nine doubles in one block, so the caller's array must hold at least that many.
BOOL CDisplay::SetColorMatrix(const double* coefficients)
{
    if (!coefficients) {
        return FALSE;
    }
    ColorTransformRecord record;
    auto& matrix = record.block.Config.Matrix;
    matrix.PreOffsets[0] = 1.0;
    matrix.PostOffsets[0] = 1.0;
    std::memcpy(&matrix.Matrix[0][0], coefficients, 9 * sizeof(double));
    return SetDisplayGamutAndWhitePoint(&record);
}

BOOL CDisplay::ResetColorMatrix() { return driver_ ? driver_->ResetColorMatrix(this, 0) : FALSE; }

BOOL CDisplay::Set1DLut(const void* lut, DWORD bytes)
{
    DWORD count = 0;
    // No resampling on this road: the size must match the driver's table exactly, such as 24576
    // bytes for 3072 entries. The remainder test is needed because the division alone would also
    // accept 24577.
    if (!driver_ || !lut || bytes % sizeof(double) != 0 || !Get1DLutSize(&count) || bytes / sizeof(double) != count) {
        return FALSE;
    }
    return driver_->SetDisplayGamma(this, lut, bytes);
}

BOOL CDisplay::Get1DLut(void* lut, DWORD bytes)
{
    DWORD count = 0;
    if (!driver_ || !lut || bytes % sizeof(double) != 0 || !Get1DLutSize(&count) || bytes / sizeof(double) != count) {
        return FALSE;
    }
    // Read into a local table first, so the caller's buffer stays unchanged when the driver fails.
    std::vector<double> values(count, 0.0);
    const BOOL answer = driver_->GetDisplayGamma(this, values.data(), static_cast<DWORD>(values.size() * sizeof(double)));
    if (answer) {
        std::memcpy(lut, values.data(), std::min<std::size_t>(bytes, values.size() * sizeof(double)));
    }
    return answer;
}

BOOL CDisplay::SetSaturation(int value, int flag) { return flag == 0 ? SetHueSaturation(0.0, value) : FALSE; }

BOOL CDisplay::SetSaturation3DLut(int value)
{
    if (!driver_) {
        return FALSE;
    }
    // Maps -100..100 to 0.75..1.25, with 0 giving the neutral 1.0; 50 gives 0.75 * 0.5 + 0.75 =
    // 1.125. The value is not limited here, and all six weights are equal.
    const double weight = (value + 100) / 200.0 * 0.5 + 0.75;
    const double weights[6] = {weight, weight, weight, weight, weight, weight};
    return driver_->SetSaturation3DLut(this, weights, sizeof weights);
}

// No size is passed, so the buffer must hold the whole monitorInfo_ array; SetMonitorInfo reads
// the same number of bytes from its record.
BOOL CDisplay::GetMonitorInfo(void* buffer) const
{
    if (!buffer) {
        return FALSE;
    }
    std::memcpy(buffer, monitorInfo_.data(), monitorInfo_.size());
    return TRUE;
}

BOOL CDisplay::SetMonitorInfo(const void* record)
{
    if (!record) {
        return FALSE;
    }
    std::memcpy(monitorInfo_.data(), record, monitorInfo_.size());
    return TRUE;
}

DWORD CGdiApiDisplay::GetDisplayId() const { return DisplayCache::ReadU32(record_.data(), kDisplayIdOffset); }

BOOL CGdiApiDisplay::GetVendorRecord(void* buffer, DWORD size) const
{
    if (!buffer || size < kRecordSize) {
        return FALSE;
    }
    std::memcpy(buffer, record_.data(), kRecordSize);
    return TRUE;
}

BOOL CGdiApiDisplay::SetVendorRecord(const void* record, DWORD size)
{
    if (!record) {
        return FALSE;
    }
    // Cleared first so that a shorter record leaves no bytes of the previous one behind, which
    // GetDisplayId could otherwise read. A longer record is cut at kRecordSize.
    record_.fill(0);
    std::memcpy(record_.data(), record, std::min<std::size_t>(size, kRecordSize));
    return TRUE;
}
