/*
 * Loads a display's colour-space data, derives from it the matrices linking the panel with sRGB
 * and Adobe RGB, and keeps the conversion, white and gamma ramp in force. Initialize does the
 * heavy work: it waits for the loader, copies the records and builds the native gamut before the
 * two standard ones, which adapt to the native white. Every gamut build passes through the same
 * work matrices and primaries white, so its results are copied out before the next build starts.
 * The select and reset methods then pick from these prepared tables, and ramp changes reach the
 * screen through Upload.
 */
#include "Vistrel/display/colormath/ColorMathDisplay.h"

#include "Vistrel/display/GdiGamma.h"
#include "Vistrel/display/Display.h"
#include "Vistrel/display/colorspace/ColorSpaceDataSet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

using namespace ColorMath;

namespace {

constexpr Chromaticities kSrgbPrimaries = {0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, 0.3127f, 0.329f};
// Differs from sRGB only in the green primary, 0.21, 0.71 instead of 0.30, 0.60.
constexpr Chromaticities kAdobeRgbPrimaries = {0.64f, 0.33f, 0.21f, 0.71f, 0.15f, 0.06f, 0.3127f, 0.329f};
// Triples of x, y and luminance; the luminances of the three primaries add up to the white's 1.0.
constexpr PrimaryTriples kRec709Primaries = {0.64f, 0.33f, 0.2126f, 0.30f, 0.60f, 0.7152f,
                                             0.15f, 0.06f, 0.0722f, 0.3127f, 0.329f, 1.0f};
constexpr std::array<float, 3> kD65 = {0.95047f, 1.0f, 1.08883f};
// The order of the reference-whites field.
constexpr Illuminant kReferenceOrder[kIlluminants] = {Illuminant::D65, Illuminant::D50, Illuminant::A,  Illuminant::B,
                                                      Illuminant::C,   Illuminant::D55, Illuminant::D75, Illuminant::E,
                                                      Illuminant::F2,  Illuminant::F7,  Illuminant::F11};

std::array<double, 8> Widen(const Chromaticities& p)
{
    std::array<double, 8> out{};
    for (std::size_t i = 0; i < 8; ++i) {
        out[i] = static_cast<double>(p[i]);
    }
    return out;
}

// Drops the third value of each triple, so luminances never influence a matrix. The white, for
// example, moves from places 9 and 10 to 6 and 7.
Chromaticities XyOf(const PrimaryTriples& p)
{
    Chromaticities out{};
    for (std::size_t k = 0; k < 4; ++k) {
        out[2 * k] = p[3 * k];
        out[2 * k + 1] = p[3 * k + 1];
    }
    return out;
}

// The copies are not bounds-checked: a channel of the entry must not exceed the 256 words of a
// ramp row.
void FillRamp(ColorMathDisplay::Ramp& ramp, const ColorSpaceEntry& entry)
{
    std::copy(entry.red.begin(), entry.red.end(), ramp[0].begin());
    std::copy(entry.green.begin(), entry.green.end(), ramp[1].begin());
    std::copy(entry.blue.begin(), entry.blue.end(), ramp[2].begin());
}

} // namespace

void PutBlockSingle(ConversionBlock& block, std::size_t offset, float value)
{
    std::uint32_t bits = 0;
    // Copies the bit pattern, since a cast would turn 1.0f into the integer 1. As it stands 1.0f
    // is 0x3F800000 and lands in the block as 00 00 80 3F.
    std::memcpy(&bits, &value, 4);
    PutBlockInt(block, offset, static_cast<std::int32_t>(bits));
}

void PutBlockInt(ConversionBlock& block, std::size_t offset, std::int32_t value)
{
    // A write that would run past the end is dropped whole; in a block of 176 bytes the last
    // offset accepted is 172.
    if (offset + 4 > block.size()) {
        return;
    }
    const auto bits = static_cast<std::uint32_t>(value);
    for (std::size_t i = 0; i < 4; ++i) {
        // Shifting fixes the byte order whatever the host uses: 3127 is 0x0C37 and is stored as 37
        // 0C 00 00.
        block[offset + i] = static_cast<BYTE>(bits >> (8 * i));
    }
}

ColorMathDisplay::ColorMathDisplay(CDisplay& display, std::string modelId, std::int32_t vendorA, std::int32_t vendorB)
    : vendorA_(vendorA), vendorB_(vendorB), modelId_(std::move(modelId)), display_(&display)
{
    char name[255] = {};
    // Without a name from the display deviceName_ stays empty until SetDeviceName. strnlen keeps
    // the read inside the buffer even if it holds no terminator.
    if (display.GetDeviceName(name, sizeof name)) {
        deviceName_.assign(name, strnlen(name, sizeof name));
    }
}

// The set joins its loader before it frees the source.
ColorMathDisplay::~ColorMathDisplay() = default;

bool ColorMathDisplay::BuildRgbToXyzFromXyY(const PrimaryTriples& primaries) { return BuildRgbToXyz(XyOf(primaries)); }

bool ColorMathDisplay::BuildRgbToXyz(const Chromaticities& primaries)
{
    workMatrix_ = {};
    workInverse_ = {};
    if (!ComputeRgbToXyz(workMatrix_, Widen(primaries))) {
        // The scales are reset as well, so callers copying the work tables never pick up those of
        // an earlier gamut. primariesWhite_ is not reset and still holds the previous white.
        workMatrix_ = workInverse_ = workScale_ = workScaleInverse_ = kIdentity;
        return false;
    }
    ColorMath::InvertMatrix(workInverse_, workMatrix_);
    return true;
}

bool ColorMathDisplay::ComputeRgbToXyz(Matrix& out, const std::array<double, 8>& xy)
{
    RgbToXyz result;
    // Computed into a local first, so a failure leaves the members and the output as they were.
    if (!ColorMath::ComputeRgbToXyz(xy, result)) {
        return false;
    }
    primariesWhite_ = result.white;
    workScale_ = {result.scale[0], 0, 0, 0, result.scale[1], 0, 0, 0, result.scale[2]};
    ColorMath::InvertMatrix(workScaleInverse_, workScale_);
    out = result.matrix;
    return true;
}

void ColorMathDisplay::TransformVector(Vector& out, const Matrix& m, const Vector& v) const
{
    out = ColorMath::TransformVector(m, v);
}

bool ColorMathDisplay::InvertMatrix(Matrix& out, const Matrix& m) const { return ColorMath::InvertMatrix(out, m); }

void ColorMathDisplay::SetMatrixColumn(Matrix& m, int index, const Vector& v) const
{
    ColorMath::SetMatrixColumn(m, index, v);
}

void ColorMathDisplay::MultiplyMatrices(const Matrix& a, const Matrix& b, Matrix& out) const
{
    out = ColorMath::MultiplyMatrices(a, b);
}

void ColorMathDisplay::ScaleVector(Vector& v, float factor) const
{
    for (double& c : v) {
        c *= static_cast<double>(factor);
    }
}

void ColorMathDisplay::TransposeMatrix(const Matrix& in, Matrix& out) const { out = ColorMath::TransposeMatrix(in); }

int ColorMathDisplay::XyzToColorTemperature(const Vector& xyz, double& kelvin) const
{
    return ColorMath::XyzToColorTemperature(xyz, kelvin);
}

void ColorMathDisplay::AdaptXyz(const Vector& sourceWhite, const Vector& colour, const Vector& destinationWhite,
                                Vector& out) const
{
    out = ColorMath::AdaptXyz(sourceWhite, colour, destinationWhite);
}

void ColorMathDisplay::AdaptRgbToXyz(const Matrix& m, const Vector& sourceWhite, Matrix& out,
                                     const Vector& destinationWhite) const
{
    out = ColorMath::AdaptRgbToXyz(m, sourceWhite, destinationWhite);
}

void ColorMathDisplay::TransformColumns(const Matrix& src, const Matrix& m, Matrix& out) const
{
    out = ColorMath::TransformColumns(src, m);
}

bool ColorMathDisplay::SetResetMode(int mode)
{
    // Only stored; ResetOutput reads it later, and values other than 2 and 4 have no effect there.
    resetMode_ = mode;
    return true;
}

bool ColorMathDisplay::GetConversionMatrix(void* out, std::size_t size)
{
    if (!out || size < 9 * sizeof(double)) {
        return false;
    }
    // Remembers what was last handed out, in single precision, separately from the conversion in
    // force, which may change afterwards.
    reportedConversion_ = currentConversion_;
    const Matrix widened = ToDouble(currentConversion_);
    std::memcpy(out, widened.data(), sizeof widened);
    return true;
}

bool ColorMathDisplay::LoadGamutPrimaries()
{
    if (!colorSpaceData_) {
        return false;
    }
    NativeGamut gamut{};
    // Without a native gamut in the source nativePrimaries_ keeps its contents. On a first run
    // these are zeros, which BuildNativeGamut turns into identity tables.
    if (colorSpaceData_->Source().GetNativeGamut(gamut)) {
        std::copy(gamut.begin(), gamut.end(), nativePrimaries_.begin());
    }
    srgbPrimaries_ = kSrgbPrimaries;
    adobeRgbPrimaries_ = kAdobeRgbPrimaries;
    return true;
}

// Takes primariesWhite_ as the source white, so it must follow the BuildRgbToXyz of the same gamut
// with no other build in between.
void ColorMathDisplay::BuildAdapted(const Matrix& m, AdaptedTable& adapted, AdaptedTable& inverses,
                                    const Vector* last) const
{
    for (std::size_t i = 0; i < kIlluminants; ++i) {
        const auto which = static_cast<Illuminant>(i);
        adapted[AdaptedIndex(which)] = ColorMath::AdaptRgbToXyz(m, primariesWhite_, ReferenceWhite(which));
    }
    // The slot after the illuminants stands for the panel's own white. The native gamut passes
    // null because its matrix already refers to that white; sRGB and Adobe RGB pass nativeWhite_.
    adapted[kNativeWhiteIndex] = last ? ColorMath::AdaptRgbToXyz(m, primariesWhite_, *last) : m;
    for (std::size_t k = 0; k < adapted.size(); ++k) {
        // Preset so that an inversion that writes nothing still leaves a usable entry.
        inverses[k] = kIdentity;
        ColorMath::InvertMatrix(inverses[k], adapted[k]);
    }
}

void ColorMathDisplay::BuildNativeGamutFromXyY(const PrimaryTriples& primaries) { BuildNativeGamut(XyOf(primaries)); }

void ColorMathDisplay::BuildNativeGamut(const Chromaticities& primaries)
{
    // The result is kept because Initialize consults it again: without a native gamut both
    // emulations must stay at the identity.
    nativeSpans_ = BuildRgbToXyz(primaries);
    if (!nativeSpans_) {
        // A panel without a usable gamut is driven unconverted.
        native_ = nativeInverse_ = nativeScale_ = nativeScaleInverse_ = kIdentity;
        // The standard gamuts still adapt to nativeWhite_, so it needs a real white even when the
        // panel supplies none.
        nativeWhite_ = ReferenceWhite(Illuminant::D65);
        whiteTable_[kNativeWhiteIndex] = nativeWhite_;
        nativeAdapted_.fill(kIdentity);
        nativeInverseAdapted_.fill(kIdentity);
        return;
    }
    // Copied out at once, since the sRGB and Adobe RGB builds overwrite the work tables.
    native_ = workMatrix_;
    nativeInverse_ = workInverse_;
    nativeScale_ = workScale_;
    nativeScaleInverse_ = workScaleInverse_;
    nativeWhite_ = primariesWhite_;
    whiteTable_[kNativeWhiteIndex] = nativeWhite_;
    BuildAdapted(native_, nativeAdapted_, nativeInverseAdapted_, nullptr);
}

void ColorMathDisplay::BuildSrgbGamut(const Chromaticities& primaries)
{
    if (!BuildRgbToXyz(primaries)) {
        srgb_ = srgbInverse_ = srgbScale_ = srgbScaleInverse_ = kIdentity;
        srgbAdapted_.fill(kIdentity);
        srgbInverseAdapted_.fill(kIdentity);
        return;
    }
    srgb_ = workMatrix_;
    srgbInverse_ = workInverse_;
    srgbScale_ = workScale_;
    srgbScaleInverse_ = workScaleInverse_;
    // Needs nativeWhite_, so BuildNativeGamut has to run first; the same holds for the Adobe RGB
    // build.
    BuildAdapted(srgb_, srgbAdapted_, srgbInverseAdapted_, &nativeWhite_);
}

void ColorMathDisplay::BuildAdobeRgbGamut(const Chromaticities& primaries)
{
    if (!BuildRgbToXyz(primaries)) {
        adobeRgb_ = adobeRgbInverse_ = kIdentity;
        adobeRgbAdapted_.fill(kIdentity);
        adobeRgbInverseAdapted_.fill(kIdentity);
        return;
    }
    adobeRgb_ = workMatrix_;
    adobeRgbInverse_ = workInverse_;
    BuildAdapted(adobeRgb_, adobeRgbAdapted_, adobeRgbInverseAdapted_, &nativeWhite_);
}

void ColorMathDisplay::SelectConversion(int type)
{
    // Higher bits are ignored: 0x0102 selects the sRGB emulation like 2. Only the stored
    // conversion changes; nothing is sent to a driver or to the screen.
    switch (type & 0xFF) {
    case 0:
    case 3: currentConversion_ = identity_; break;
    case 1: currentConversion_ = adobeRgbEmulation_; break;
    case 2: currentConversion_ = srgbEmulation_; break;
    default: break;
    }
}

const ColorSpaceEntry* ColorMathDisplay::FindColorSpace(const std::string& name) const
{
    // The record is looked up among the colour profiles, but a set without gamma ramps counts as
    // having none. The pointer returned leads into the set and must not be kept across Initialize,
    // which replaces it.
    if (!colorSpaceData_ || colorSpaceData_->gammaRampRecords.empty()) {
        return nullptr;
    }
    const auto found = colorSpaceData_->colorProfileRecords.find(name);
    return found == colorSpaceData_->colorProfileRecords.end() ? nullptr : &found->second;
}

void ColorMathDisplay::ApplyColorSpaceRamp(std::string name)
{
    if (colorSpaceData_) {
        // Looked up directly instead of through FindColorSpace, so a profile's ramp is found even
        // when the set holds no gamma-ramp records.
        const auto found = colorSpaceData_->colorProfileRecords.find(name);
        if (found != colorSpaceData_->colorProfileRecords.end()) {
            FillRamp(currentRamp_, found->second);
            rampFilled_ = true;
        }
    }
    // A ramp never filled is all zero: uploading it would black the screen out.
    if (rampFilled_) {
        Upload();
    }
}

int ColorMathDisplay::SetModelId(std::string id)
{
    // Reaches the colour-space data only at the next Initialize, which passes it to the new set.
    modelId_ = std::move(id);
    return 1;
}

int ColorMathDisplay::SetAuxName(std::string name)
{
    auxName_ = std::move(name);
    return 1;
}

int ColorMathDisplay::SetTransferType(int type)
{
    transferType_ = type;
    return 1;
}

void ColorMathDisplay::ResetOutput()
{
    SelectConversion(3);
    currentRamp_ = identityRamp_;
    // The identity is a real ramp, so from here on ApplyColorSpaceRamp may upload even for an
    // unknown name.
    rampFilled_ = true;
    if (resetMode_ == 2) {
        whiteXyz_ = kD65;
    } else if (resetMode_ == 4) {
        whiteXyz_ = {};
    }
    // A failed upload goes unreported here; RestoreGammaRamp is the call that returns it.
    Upload();
}

// Treats r, g, b as panel RGB and takes them to XYZ through the native table adapted to D65, so
// Initialize must have built that table.
void ColorMathDisplay::SetWhiteFromRgb(float r, float g, float b)
{
    Vector xyz{};
    TransformVectorOut({r, g, b}, nativeAdapted_[kD65Index], xyz);
    whiteXyz_ = {static_cast<float>(xyz[0]), static_cast<float>(xyz[1]), static_cast<float>(xyz[2])};
    const double sum = xyz[0] + xyz[1] + xyz[2];
    // Black has no chromaticity and gives 0, 0, which the AMD class later replaces with its
    // default white.
    whiteXy_ = sum != 0.0 && std::isfinite(sum)
                   ? std::array<float, 2>{static_cast<float>(xyz[0] / sum), static_cast<float>(xyz[1] / sum)}
                   : std::array<float, 2>{};
    // Tells a later reader of the white that its luminance is not yet scaled to 1.
    whitePending_ = 1;
}

void ColorMathDisplay::TransformVectorOut(const Vector& v, const Matrix& m, Vector& out) const
{
    out = ColorMath::TransformVector(m, v);
}

void ColorMathDisplay::SetConversionAndWhite(const Matrix& conversion, const Vector& rgb)
{
    // Narrowed to singles, the form in which the conversion in force is kept.
    currentConversion_ = ToSingle(conversion);
    SetWhiteFromRgb(static_cast<float>(rgb[0]), static_cast<float>(rgb[1]), static_cast<float>(rgb[2]));
}

// A fixed table: 0 and 8 both give 2, for example. Code 12, negative codes and those above 14 give
// 0, which no listed code returns.
int ColorMathDisplay::GetModeClass(int code)
{
    switch (code) {
    case 0: case 4: case 5: case 8: return 2;
    case 1: case 6: case 9: return 3;
    case 2: case 11: return 5;
    case 3: return 1;
    case 7: return 4;
    case 10: return 6;
    case 13: return 7;
    case 14: return 8;
    default: return 0;
    }
}

int ColorMathDisplay::Initialize(int)
{
    // The old set joins its loader as it goes.
    colorSpaceData_.reset();
    // The reset above matters because assignment alone would construct the new set while the old
    // one still existed.
    colorSpaceData_ = std::make_unique<ColorSpaceDataSet>(
        ColorSpaceDisplay{static_cast<int>(display_->GetDisplayNumber()), modelId_});
    colorSpaceData_->StartLoad();

    // This clearing can overlap with the loader because it touches only this object's own members,
    // not the set being loaded.
    currentConversion_ = identity_ = kIdentityF;
    whiteXyz_ = kD65;
    whiteXy_ = {};
    // Makes Rec. 709 the AMD primary source until SetPrimarySource is called.
    amdPrimarySource_ = 0x40;
    reportedConversion_ = {};
    parsedPrimaries_ = targetPrimaries_ = {};
    conversionBlock_ = {};
    requestedConversion_ = {};
    whitePending_ = 0;
    adobeRgb_ = adobeRgbInverse_ = srgb_ = srgbInverse_ = {};
    native_ = nativeInverse_ = nativeScale_ = nativeScaleInverse_ = srgbScale_ = srgbScaleInverse_ = {};
    nativeWhite_ = primariesWhite_ = {};
    srgbEmulation_ = adobeRgbEmulation_ = {};
    for (AdaptedTable* table : {&srgbAdapted_, &srgbInverseAdapted_, &adobeRgbAdapted_, &adobeRgbInverseAdapted_,
                                &nativeAdapted_, &nativeInverseAdapted_}) {
        table->fill({});
    }
    amdMatrix_ = amdInverse_ = {};
    currentRamp_ = {};
    // Blocks ApplyColorSpaceRamp from uploading the zeroed ramp just above.
    rampFilled_ = false;
    identityRamp_ = Platform::IdentityGammaRamp();

    // The loader signals on every path; joining it as well means nothing
    // writes the source while its records are copied below.
    colorSpaceData_->WaitForLoad();
    // Joining a thread that is not joinable throws, hence the test.
    if (colorSpaceData_->loaderThread.joinable()) {
        colorSpaceData_->loaderThread.join();
    }
    CColorDataObject& source = colorSpaceData_->Source();
    // Invalid data does not stop the initialisation: the flag is what HasColorSpaceData reports,
    // and the remaining steps still run and return 1.
    dataAvailable_ = source.IsValid() ? 1 : 0;
    source.GetGammaRamps(colorSpaceData_->gammaRampRecords);
    source.GetColorProfiles(colorSpaceData_->colorProfileRecords);
    LoadGamutPrimaries();

    for (std::size_t i = 0; i < kIlluminants; ++i) {
        // The two tables hold the same whites in different orders: this one starts with D65, while
        // whiteTable_ follows the enumeration and gets its last slot from BuildNativeGamut.
        referenceWhites_[i] = ReferenceWhite(kReferenceOrder[i]);
        whiteTable_[i] = ReferenceWhite(static_cast<Illuminant>(i));
    }
    gamutNames_.clear();
    gammaRampNames_.clear();
    source.GetGamutNames(gamutNames_);
    source.GetGammaRampNames(gammaRampNames_);

    // Native goes first because the other two builds adapt their last entry to its white.
    BuildNativeGamut(nativePrimaries_);
    BuildSrgbGamut(srgbPrimaries_);
    BuildAdobeRgbGamut(adobeRgbPrimaries_);

    // Each emulation goes from the standard RGB to XYZ and from there to panel RGB, both at D65.
    // For a panel whose primaries are those of sRGB the srgb product is close to the identity.
    const Matrix& toNative = nativeInverseAdapted_[kD65Index];
    const Matrix srgb = ColorMath::TransformColumns(srgb_, toNative);
    const Matrix adobe = ColorMath::TransformColumns(adobeRgb_, toNative);
    // A panel without a gamut, or a product with a value that is not finite, falls back to no
    // conversion.
    srgbEmulation_ = nativeSpans_ && IsFinite(srgb) ? ToSingle(srgb) : kIdentityF;
    adobeRgbEmulation_ = nativeSpans_ && IsFinite(adobe) ? ToSingle(adobe) : kIdentityF;

    // Zero until this point, so the AMD block has no Rec. 709 coordinates to work from before
    // Initialize.
    rec709Primaries_ = kRec709Primaries;
    return 1;
}

bool ColorMathDisplay::GetColorSpaceNames(std::vector<std::string>& out) const
{
    return colorSpaceData_ && colorSpaceData_->Source().GetColorProfileNames(out);
}

bool ColorMathDisplay::GetColorProfileValues(std::string name, ColorProfileValues& out) const
{
    return colorSpaceData_ && colorSpaceData_->GetProfileValues(name, out);
}

int ColorMathDisplay::RestoreGammaRamp()
{
    // Replaced before the upload is tried, so even after a failure the identity is the ramp that
    // later uploads send.
    currentRamp_ = identityRamp_;
    rampFilled_ = true;
    return Upload() ? 1 : 0;
}

int ColorMathDisplay::GetColorProfileType(std::string name)
{
    if (!colorSpaceData_) {
        return -1;
    }
    // An empty profile table is fetched once more from the source. If it stays empty the answer is
    // -1, even for a name that has a gamma-ramp record.
    if (colorSpaceData_->colorProfileRecords.empty()) {
        colorSpaceData_->Source().GetColorProfiles(colorSpaceData_->colorProfileRecords);
        if (colorSpaceData_->colorProfileRecords.empty()) {
            return -1;
        }
    }
    // The type comes from the gamma-ramp record, so a name known only as a colour profile gives
    // -1.
    const auto found = colorSpaceData_->gammaRampRecords.find(name);
    if (found == colorSpaceData_->gammaRampRecords.end()) {
        return -1;
    }
    return found->second.colorProfileValues.values[ColorProfileValues::Type];
}

int ColorMathDisplay::GetPanelId(std::string& out) const
{
    if (!colorSpaceData_) {
        return 0;
    }
    // Read into a local so that the caller's string is untouched when there is no panel id.
    std::string id;
    const bool found = colorSpaceData_->Source().GetPanelId(id);
    if (found) {
        out = id;
    }
    return found ? 1 : 0;
}

int ColorMathDisplay::ParsePrimary(int kind, const std::string& text)
{
    // Stores into parsedPrimaries_, which the AMD block uses when its primary source is 0 or 0x20.
    // Initialize clears them, so parsing has to come after it.
    return ColorMath::ParsePrimary(kind, text, parsedPrimaries_);
}

int ColorMathDisplay::GetPrimaries(PrimaryTriples& out) const
{
    // Returns 1 even when nothing has been parsed; the values are then zeros.
    out = parsedPrimaries_;
    return 1;
}

int ColorMathDisplay::SetTargetPrimaries(const PrimaryTriples& primaries)
{
    targetPrimaries_ = primaries;
    return 1;
}

int ColorMathDisplay::ClampMatrix(Matrix& m) const { return ColorMath::ClampMatrix(m); }

// Sends currentRamp_ as it stands, so callers fill it first.
bool ColorMathDisplay::Upload()
{
    // A monitor's name ("\\.\DISPLAY1\Monitor0") names its source's device context.
    return SetGdiGammaRamp(GammaDeviceOf(deviceName_), currentRamp_) != FALSE;
}
