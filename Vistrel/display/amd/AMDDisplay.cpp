/*
 * Turns colour requests for an AMD display into the byte buffers its driver object takes, and
 * passes DDC and hardware I2C traffic on to the same driver. A colour space or a 3x3 matrix
 * becomes chromaticity coordinates, then a gamut record, then a 48-byte buffer. A ramp is
 * resampled through a spline and an encoding curve into a 1600-byte regamma record. The gamut and
 * regamma paths share one scratch buffer, so nothing left in it survives into the next such call.
 * Selecting a colour space needs the colour maths object, so InitColorMath has to come first.
 */
#include "Vistrel/display/amd/AMDDisplay.h"

#include "Platform/core/Clock.h"
#include "Vistrel/display/RampSplines.h"
#include "Vistrel/display/TraceLog.h"
#include "Vistrel/display/TransferCurves.h"
#include "Vistrel/display/amd/AMDDDCDriver.h"
#include "Vistrel/display/amd/AMDNODDCDriver.h"
#include "Vistrel/display/colormath/ATIColorMathDisplay.h"
#include "Vistrel/display/colormath/Colorimetry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Three channels of 256 16-bit values, 1536 bytes, without the header that a ramp record carries
// in front of them.
constexpr DWORD kRampBytes = 768 * 2;
constexpr int kAdlSaturation = 4;
constexpr int kAdlHue = 8;
// The gamut record of custom primaries and a custom white point.
constexpr int kCustomFeatures = 3;
constexpr int kCustomPredefined = 16;

void Wait(DWORD milliseconds) { Platform::GetClock().SleepFor(Platform::Milliseconds(milliseconds)); }

// A mode outside 0 to 2 fails both tests, which is how SelectColorSpace recognises one it must
// refuse.
bool UsesGamut(int mode) { return mode == 0 || mode == 2; }
bool UsesMaths(int mode) { return mode == 0 || mode == 1; }

// A chromaticity coordinate as the library takes it: x 10000, to the nearest integer.
int Coordinate(double value)
{
    // Rounding matters for values that began as single precision: 0.64f is slightly below 0.64 and
    // scales to about 6399.9999, which truncation would turn into 6399 instead of 6400.
    const double scaled = std::round(value * 10000.0);
    // NaN has to be caught here, because the clamp below would let it through and converting it to
    // int is undefined.
    if (!std::isfinite(scaled)) {
        return 0;
    }
    // The limits are held as doubles so that the clamp happens before the conversion; both int
    // limits are exact in a double.
    constexpr double kLow = std::numeric_limits<int>::min();
    constexpr double kHigh = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(scaled, kLow, kHigh));
}

// Custom gamut and white point from red, green, blue and white (x, y).
AmdGamutRecord CustomGamut(const double (&xy)[8])
{
    AmdGamutRecord record;
    record.reference = 1;
    record.gamut.feature = kCustomFeatures;
    record.gamut.predefinedGamut = kCustomPredefined;
    record.gamut.predefinedWhitePoint = kCustomPredefined;
    // White is the last pair in xy but has its own field in the record. The sRGB primaries with
    // D65 give 3127, 3290 here and 6400, 3300, 3000, 6000, 1500, 600 in the gamut array.
    record.gamut.whitePoint[0] = Coordinate(xy[6]);
    record.gamut.whitePoint[1] = Coordinate(xy[7]);
    for (int i = 0; i < 6; ++i) {
        record.gamut.gamut[i] = Coordinate(xy[i]);
    }
    return record;
}

// The three ramps of a ramp record, zeros for a record that is missing or short.
std::array<std::uint16_t, 768> RampOf(const void* record, DWORD size)
{
    std::array<std::uint16_t, 768> ramp{};
    if (record && size >= kDriverRampRecordSize) {
        std::memcpy(ramp.data(), static_cast<const BYTE*>(record) + kDriverRampHeader, kRampBytes);
    }
    return ramp;
}

// Writes the three ramps into a ramp record the caller holds, when it is big enough.
void PutRamp(void* record, DWORD size, const BYTE* ramp)
{
    // The record's header is left as the caller had it, and a record that is too short is left
    // wholly unchanged.
    if (record && size >= kDriverRampRecordSize) {
        std::memcpy(static_cast<BYTE*>(record) + kDriverRampHeader, ramp, kRampBytes);
    }
}

} // namespace

BOOL CAMDDisplay::GetVendorRecord(void* buffer, DWORD size) const
{
    // A larger buffer is accepted, but just the 156 bytes of the record are written to it.
    if (!buffer || size < sizeof record_) {
        return FALSE;
    }
    std::memcpy(buffer, &record_, sizeof record_);
    return TRUE;
}

BOOL CAMDDisplay::SetVendorRecord(const void* record, DWORD size)
{
    if (!record || size < sizeof record_) {
        return FALSE;
    }
    // Overwrites the record in place, so the pointer StoredEdid gives out stays valid but now
    // shows the new EDID bytes. The display index in the new record is also the line the next
    // hardware I2C call uses.
    std::memcpy(&record_, record, sizeof record_);
    return TRUE;
}

BOOL CAMDDisplay::SendCommandNoCrc(const BYTE* bytes, DWORD length)
{
    return driver_ && bytes ? driver_->SendCommandNoCrc(this, bytes, length) : FALSE;
}

BOOL CAMDDisplay::GetData(BYTE* buffer, DWORD length)
{
    return driver_ && buffer && length ? driver_->GetData(this, buffer, length) : FALSE;
}

// The length goes to the driver by value, so *length still holds the requested count afterwards,
// not the number of bytes that came.
BOOL CAMDDisplay::ReadData(BYTE* buffer, DWORD* length)
{
    if (!driver_ || !buffer || !length || *length == 0) {
        return FALSE;
    }
    // Success whatever the driver answered: getRange's reply checks find a failed read.
    static_cast<void>(driver_->GetData(this, buffer, *length));
    return TRUE;
}

BOOL CAMDDisplay::WriteHwI2c(const BYTE* buffer, DWORD* length)
{
    // The overload that takes a line belongs to CAMDDDCDriver. The cast gives null for a missing
    // driver as well as for one of another kind, so both cases end in FALSE.
    auto* ddc = dynamic_cast<CAMDDDCDriver*>(driver_);
    return ddc && buffer && length ? ddc->WriteHWI2C(this, buffer, *length, record_.displayIndex, true) : FALSE;
}

BOOL CAMDDisplay::ReadHwI2c(BYTE* buffer, DWORD* length)
{
    auto* ddc = dynamic_cast<CAMDDDCDriver*>(driver_);
    // The length goes in as the count asked for and is passed by pointer, so the driver can put
    // the received count in its place.
    return ddc && buffer && length ? ddc->ReadHWI2C(this, buffer, length, record_.displayIndex) : FALSE;
}

std::shared_ptr<ColorMathDisplay> CAMDDisplay::MakeColorMath(const std::string& modelId)
{
    return std::make_shared<ATIColorMathDisplay>(*this, modelId);
}

int CAMDDisplay::InitColorMath(int mode)
{
    const int ready = CDisplay::InitColorMath(mode);
    // The maths object is looked for after the base call, and the name is handed over only if
    // there is one. The result stays the base class's own.
    if (colorMath_) {
        colorMath_->SetDeviceName(deviceName_);
    }
    return ready;
}

// Mode 2 returns after the gamut part, mode 1 goes straight to the ramp, and mode 0 does the gamut
// first and then the ramp. Without a conversion matrix the gamut is left as it was, yet the name
// is still recorded as current.
BOOL CAMDDisplay::SelectColorSpace(const std::string& name)
{
    previousColorSpace_ = currentColorSpace_;
    if (!colorMath_ || (!UsesGamut(colorKind_) && !UsesMaths(colorKind_))) {
        return FALSE;
    }
    if (UsesGamut(colorKind_)) {
        colorMath_->SelectColorSpace(name);
        float conversion[8] = {};
        if (colorMath_->GetConversionMatrix(conversion, sizeof conversion)) {
            double xy[8];
            // The eight floats are used as x, y pairs in the order red, green, blue, white. They
            // are widened because CustomGamut takes an array of exactly eight doubles.
            std::copy(std::begin(conversion), std::end(conversion), xy);
            SetDisplayGamutAndWhitePoint(CustomGamut(xy));
        }
        currentColorSpace_ = name;
        if (colorKind_ == 2) {
            return TRUE;
        }
    }
    colorMath_->ApplyColorSpaceRamp(name);
    currentColorSpace_ = name;
    return TRUE;
}

BOOL CAMDDisplay::GetDisplayGamut(void* buffer, DWORD* size)
{
    std::array<BYTE, kScratchSize> local{};
    if (buffer && size) {
        // The buffer is input as well as output: GetDisplayGamutAndWhitePoint puts the reference
        // in its first four bytes, and the driver has to see it. The copy is capped at the size of
        // the local array.
        std::memcpy(local.data(), buffer, std::min<DWORD>(*size, kScratchSize));
    }
    ClearScratch();
    if (!driver_ || !driver_->GetDisplayGamut(this, local.data(), kGamutBufferSize)) {
        return FALSE;
    }
    // With no buffer or no size the driver has still been asked, so the call serves to test
    // whether the gamut can be read.
    if (!buffer || !size) {
        return TRUE;
    }
    // A buffer below 48 bytes gets zeros instead of a partial gamut. *size then becomes 48, which
    // tells the caller how much room a second call needs.
    if (*size >= kGamutBufferSize) {
        std::memcpy(buffer, local.data(), kGamutBufferSize);
    } else {
        std::memset(buffer, 0, *size);
    }
    *size = kGamutBufferSize;
    return TRUE;
}

// The buffer may be scratch_ itself, as it is when SetDisplayGamutAndWhitePoint calls, so clearing
// the scratch in here would wipe the data about to be sent.
BOOL CAMDDisplay::SetDisplayGamut(const void* buffer, DWORD size)
{
    gamutSource_ = 64;
    if (colorMath_) {
        colorMath_->SetPrimarySource(static_cast<int>(gamutSource_));
    }
    return driver_ && buffer && driver_->SetDisplayGamut(this, buffer, size) ? TRUE : FALSE;
}

BOOL CAMDDisplay::SetDisplayGamutAndWhitePoint(const AmdGamutRecord& record)
{
    ClearScratch();
    // The record has 12 unused bytes between reference and gamut, while the driver's buffer has
    // none: 4 + 44 = 48. Copying the 60-byte record in one piece would put the gamut 12 bytes too
    // far along.
    std::memcpy(scratch_.data(), &record.reference, 4);
    std::memcpy(scratch_.data() + 4, &record.gamut, sizeof record.gamut);
    const BOOL result = SetDisplayGamut(scratch_.data(), kGamutBufferSize);
    // lastGamut_ follows only a write the driver accepted, so a refused one leaves the earlier
    // gamut on record.
    if (result) {
        lastGamut_.reference = record.reference;
        lastGamut_.gamut = record.gamut;
    }
    return result;
}

BOOL CAMDDisplay::GetDisplayGamutAndWhitePoint(void* out, DWORD size)
{
    TraceMain(5, "ATI: GetDisplayGamutAndWhitePoint - START.");
    AmdGamutRecord record;
    // The caller's record is read before it is filled, because its reference says what to ask the
    // driver for. Without a usable record the reference is 0 and the answer is kept in lastGamut_
    // alone.
    const bool given = out && size >= sizeof record;
    if (given) {
        std::memcpy(&record, out, sizeof record);
    }
    std::array<BYTE, kGamutBufferSize> buffer{};
    std::memcpy(buffer.data(), &record.reference, 4);
    DWORD length = kGamutBufferSize;
    const BOOL result = GetDisplayGamut(buffer.data(), &length);
    TraceMain(3, "ATI:GetDisplayGamutAndWhitePoint - bRet: %d", result);
    std::memcpy(&record.reference, buffer.data(), 4);
    std::memcpy(&record.gamut, buffer.data() + 4, sizeof record.gamut);
    if (given) {
        std::memcpy(out, &record, sizeof record);
    }
    lastGamut_.reference = record.reference;
    lastGamut_.gamut = record.gamut;
    TraceMain(5, "ATI:GetDisplayGamutAndWhitePoint - COMPLETE");
    return result;
}

BOOL CAMDDisplay::GetDisplayReGamma(void* ramp, DWORD size)
{
    TraceMain(5, "ATI: GetDisplayReGamma - START.");
    ClearScratch();
    // With any other kind of driver the scratch stays cleared, and the caller's record receives
    // zero curves.
    if (auto* color = dynamic_cast<CAMDNODDCDriver*>(driver_)) {
        color->GetRegammaRamp(this, scratch_.data(), kRampBytes);
    }
    PutRamp(ramp, size, scratch_.data());
    TraceMain(5, "ATI:GetDisplayReGamma - COMPLETE");
    return FALSE;
}

BOOL CAMDDisplay::SetDisplayReGamma(const void* ramp, DWORD size)
{
    TraceMain(5, "ATI: SetDisplayReGamma - START.");
    ClearScratch();
    const auto values = RampOf(ramp, size);
    std::memcpy(scratch_.data(), values.data(), kRampBytes);
    if (auto* color = dynamic_cast<CAMDNODDCDriver*>(driver_)) {
        color->SetRegammaRamp(this, scratch_.data(), kRampBytes);
    }
    TraceMain(5, "ATI:SetDisplayReGamma - COMPLETE");
    return FALSE;
}

BOOL CAMDDisplay::GetDisplayReGammaR1(void* ramp, DWORD size)
{
    TraceMain(5, "ATI: GetDisplayReGammaR1 - START.");
    ClearScratch();
    // Goes through the common driver interface, so unlike GetDisplayReGamma it does not depend on
    // the driver being a CAMDNODDCDriver.
    if (driver_) {
        driver_->GetDisplayReGamma(this, scratch_.data(), kRampBytes);
    }
    PutRamp(ramp, size, scratch_.data());
    TraceMain(5, "ATI:GetDisplayReGammaR1 - COMPLETE");
    return FALSE;
}

// For each channel, fits a spline through the 256 ramp points and samples it at encode(j / 255),
// so the result is the ramp applied after the encoding. With a straight ramp and the sRGB
// encoding, j = 128 is 0.502, encodes to about 0.737 and is stored as roughly 48,300. False means
// that a fit failed and `out` was not touched.
template <typename Encode>
bool CAMDDisplay::BuildRegamma(const BYTE* ramp, std::array<BYTE, kRegammaRecordSize>& out, Encode encode) const
{
    std::vector<double> x(256);
    for (int i = 0; i < 256; ++i) {
        x[i] = i / 255.0;
    }
    std::array<std::uint16_t, 768> curves{};
    for (int channel = 0; channel < 3; ++channel) {
        std::vector<double> y(256);
        for (int i = 0; i < 256; ++i) {
            std::uint16_t value = 0;
            // Copied bytewise because the ramp is a plain byte pointer with no promise of 16-bit
            // alignment.
            std::memcpy(&value, ramp + (channel * 256 + i) * 2, 2);
            y[i] = value / 65535.0;
        }
        const auto spline = FitRampSpline(x, y);
        if (!spline) {
            return false;
        }
        for (int j = 0; j < 256; ++j) {
            const double t = encode(static_cast<float>(j / 255.0));
            // A spline can overshoot between its points, and a value outside 0 to 1 would not fit
            // the 16-bit entry.
            const double v = std::clamp(spline->Evaluate(t), 0.0, 1.0);
            curves[channel * 256 + j] = static_cast<std::uint16_t>(v * 65535.0);
        }
    }
    // The record is the 4-byte feature followed by 1536 bytes of curves. The last 60 of its 1600
    // bytes are not written here, so callers pass in a zeroed array.
    const std::int32_t feature = ADL_REGAMMA_FEATURE_RAMP;
    std::memcpy(out.data(), &feature, 4);
    std::memcpy(out.data() + 4, curves.data(), kRampBytes);
    return true;
}

BOOL CAMDDisplay::WriteRegamma(const std::array<BYTE, kRegammaRecordSize>& record)
{
    std::memcpy(scratch_.data(), record.data(), record.size());
    return driver_ && driver_->SetDisplayReGamma(this, scratch_.data(), kRegammaRecordSize) ? TRUE : FALSE;
}

BOOL CAMDDisplay::SetDisplayReGammaR1(const void* ramp, DWORD size, BOOL build)
{
    TraceMain(5, "ATI: SetDisplayReGammaR1 - START.");
    ClearScratch();
    const auto values = RampOf(ramp, size);
    std::array<BYTE, kRegammaRecordSize> record{};
    if (build) {
        const auto encode = [](float x) { return ColorMath::EncodeSrgbPrecise(x); };
        // A failed fit returns before anything reaches the driver. It also skips the closing
        // trace, so a START without a COMPLETE in the log marks a failure.
        if (!BuildRegamma(reinterpret_cast<const BYTE*>(values.data()), record, encode)) {
            return FALSE;
        }
    } else {
        std::memcpy(record.data() + 4, values.data(), kRampBytes);
    }
    if (!WriteRegamma(record)) {
        return FALSE;
    }
    TraceMain(5, "ATI:SetDisplayReGammaR1 - COMPLETE");
    return TRUE;
}

BOOL CAMDDisplay::SetDisplayGammaPower(const void* ramp, DWORD size, BOOL usePower, double power)
{
    TraceMain(5, "ATI: SetDisplayGammaPower - START.");
    ClearScratch();
    const auto values = RampOf(ramp, size);
    std::array<BYTE, kRegammaRecordSize> record{};
    const auto* bytes = reinterpret_cast<const BYTE*>(values.data());
    // The two lambdas have different types, so each branch instantiates its own BuildRegamma.
    // `power` has no effect unless usePower is set.
    const bool built = usePower
                           ? BuildRegamma(bytes, record, [power](float x) { return ColorMath::EncodeGammaPrecise(x, power); })
                           : BuildRegamma(bytes, record, [](float x) { return ColorMath::EncodeSrgbPrecise(x); });
    if (!built || !WriteRegamma(record)) {
        return FALSE;
    }
    TraceMain(5, "ATI:SetDisplayGammaPower - COMPLETE");
    return TRUE;
}

// Blocks for the sum of its waits: 12 seconds when the colour mode uses the gamut, 10 when it does
// not. The results of the single steps are not passed on, so TRUE means the sequence ran to its
// end.
BOOL CAMDDisplay::ResetColor()
{
    if (UsesGamut(colorKind_)) {
        static constexpr double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        SetColorMatrix(kIdentity);
        Wait(2000);
    }
    if (colorMath_) {
        colorMath_->RestoreGammaRamp();
    }
    Wait(2000);
    std::array<BYTE, kDriverRampRecordSize> ramp{};
    for (int channel = 0; channel < 3; ++channel) {
        for (int i = 0; i < 256; ++i) {
            // 257 stretches 8 bits over the full 16-bit range: 0 stays 0, 128 becomes 32896 and
            // 255 becomes exactly 65535.
            const auto value = static_cast<std::uint16_t>(i * 257);
            std::memcpy(ramp.data() + kDriverRampHeader + (channel * 256 + i) * 2, &value, 2);
        }
    }
    // The straight ramp is built through the sRGB encoding, so the curves that reach the driver
    // are the sRGB curve itself and not a straight line.
    SetDisplayReGammaR1(ramp.data(), kDriverRampRecordSize, TRUE);
    Wait(6000);
    SetDisplayColor(kHue, 0);
    Wait(1000);
    SetDisplayColor(kSaturation, 100);
    Wait(1000);
    return TRUE;
}

// The matrix is row-major and acts on linear RGB. Column k is the colour that pure primary k turns
// into, and its chromaticity becomes the new primary, while white stays at D65 whatever the matrix
// says. The identity gives the sRGB primaries back.
BOOL CAMDDisplay::SetColorMatrix(const double* m)
{
    if (!m) {
        return FALSE;
    }
    ClearScratch();
    gamutSource_ = 64;
    if (colorMath_) {
        colorMath_->SetPrimarySource(static_cast<int>(gamutSource_));
    }
    int source = static_cast<int>(gamutSource_);
    DWORD sourceSize = sizeof source;
    // The driver is given the colour-temperature source before the gamut, and the gamut is written
    // even if it refuses the source.
    SetDisplayValue(&source, &sourceSize);

    // The sRGB primaries and D65, as single-precision constants.
    static constexpr float kReference[8] = {0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, 0.3127f, 0.3290f};
    std::array<double, 8> reference{};
    std::copy(std::begin(kReference), std::end(kReference), reference.begin());
    ColorMath::RgbToXyz rgbToXyz;
    if (!ColorMath::ComputeRgbToXyz(reference, rgbToXyz)) {
        return FALSE;
    }
    double xy[8];
    std::copy(reference.begin(), reference.end(), xy);
    for (int k = 0; k < 3; ++k) {
        // Dividing by X + Y + Z drops the brightness, so scaling a whole column changes nothing. A
        // first column of 0.5, 0.5, 0 mixes red and green equally and moves the red primary to
        // about (0.419, 0.505).
        const ColorMath::Vector xyz = ColorMath::TransformVector(rgbToXyz.matrix, {m[k], m[3 + k], m[6 + k]});
        const double sum = xyz[0] + xyz[1] + xyz[2];
        // A column that gives no light has no chromaticity: that primary stays.
        if (sum != 0.0 && std::isfinite(sum) && std::isfinite(xyz[0]) && std::isfinite(xyz[1])) {
            xy[2 * k] = xyz[0] / sum;
            xy[2 * k + 1] = xyz[1] / sum;
        }
    }
    return SetDisplayGamutAndWhitePoint(CustomGamut(xy));
}

BOOL CAMDDisplay::SetDisplayColor(int kind, int value)
{
    struct {
        int type;
        // The value goes into the first of the five floats and the rest are zero. A kind that is
        // neither saturation nor hue is sent as type 0.
        float values[5];
    } record{kind == kSaturation ? kAdlSaturation : kind == kHue ? kAdlHue : 0, {static_cast<float>(value)}};
    static_assert(sizeof record == 24);
    return driver_ && driver_->SetDisplayColor(this, &record, sizeof record) ? TRUE : FALSE;
}

BOOL CAMDDisplay::GetDisplayColor(int kind, int* current, int* byDefault, int* minimum, int* maximum, int* step)
{
    struct {
        int type;
        float values[5];
    } record{kind == kSaturation ? kAdlSaturation : kind == kHue ? kAdlHue : 0, {}};
    const BOOL result = driver_ && driver_->GetDisplayColor(this, &record, sizeof record) ? TRUE : FALSE;
    // The order must match the five floats of the record: current, default, minimum, maximum,
    // step. Null pointers are skipped, and fractions are cut off by the conversion to int.
    int* outputs[5] = {current, byDefault, minimum, maximum, step};
    for (int i = 0; i < 5; ++i) {
        if (outputs[i]) {
            *outputs[i] = static_cast<int>(record.values[i]);
        }
    }
    return result;
}

BOOL CAMDDisplay::GetDisplayValue(int* out, DWORD* size)
{
    if (!driver_ || !out || !size) {
        return FALSE;
    }
    // The incoming size goes to the driver; afterwards it is set to 4 whether or not the read
    // succeeded.
    const BOOL result = driver_->GetColorTemperatureSource(this, out, *size);
    *size = sizeof *out;
    return result;
}

BOOL CAMDDisplay::SetDisplayValue(const int* value, DWORD* size)
{
    if (!driver_ || !value || !size) {
        return FALSE;
    }
    *size = sizeof *value;
    return driver_->SetColorTemperatureSource(this, static_cast<DWORD>(*value));
}

BOOL CAMDDisplay::LoadEdidPrimaries(const float* record)
{
    if (!colorMath_) {
        return FALSE;
    }
    // A null record is not refused: the maths then receives twelve zeros as its target.
    ColorMath::PrimaryTriples target{};
    if (record) {
        std::copy(record, record + target.size(), target.begin());
    }
    colorMath_->SetTargetPrimaries(target);
    for (int index = 0; index < 4; ++index) {
        // The text is zeroed on each pass, so a query that writes nothing leaves it empty and that
        // primary is not parsed.
        char text[20] = {};
        DWORD length = sizeof text;
        GetDisplayInfo(126 + index, text, &length);
        // strnlen stops at the end of the array, since a text that fills all 20 bytes would have
        // no terminator.
        const std::string found(text, strnlen(text, sizeof text));
        if (!found.empty()) {
            colorMath_->ParsePrimary(index, found);
        }
    }
    return FALSE;
}
