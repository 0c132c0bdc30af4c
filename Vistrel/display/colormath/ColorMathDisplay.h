// ColorMathDisplay: the colorimetry engine of one display object. It owns the
// display's colour-space data, builds the RGB/XYZ tables of the panel's
// native gamut, sRGB and Adobe RGB adapted to every reference white, keeps
// the conversion in force and the gamma ramp handed to GDI, and answers the
// panel's colour-space records. The vendor kinds (Intel, AMD, NVIDIA) differ
// in how they hand the conversion to their driver.
//
// Primaries that span no gamut (equal chromaticities, a white without
// luminance, none at all) leave every table of that gamut and the emulations
// at the identity, so nothing built from them is ever NaN.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Vistrel/display/TransferCurves.h"
#include "Vistrel/display/colormath/Colorimetry.h"
#include "Vistrel/display/colorspace/ColorSpaceEntry.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDisplay;
class ColorSpaceDataSet;

// The block a vendor's driver takes for a conversion: 176 bytes, little-endian.
inline constexpr std::size_t kConversionBlockSize = 176;
using ConversionBlock = std::array<BYTE, kConversionBlockSize>;

class ColorMathDisplay {
public:
    using Matrix = ColorMath::Matrix;
    using MatrixF = ColorMath::MatrixF;
    using Vector = ColorMath::Vector;
    using Chromaticities = ColorMath::Chromaticities;
    using PrimaryTriples = ColorMath::PrimaryTriples;
    using Ramp = std::array<std::array<WORD, 256>, 3>;
    using AdaptedTable = std::array<Matrix, 12>;

    virtual ~ColorMathDisplay();
    ColorMathDisplay(const ColorMathDisplay&) = delete;
    ColorMathDisplay& operator=(const ColorMathDisplay&) = delete;

    // Work matrix and inverse from R, G, B, W; false when they span no gamut
    // (the work tables are then the identity).
    bool BuildRgbToXyzFromXyY(const PrimaryTriples& primaries);
    bool BuildRgbToXyz(const Chromaticities& primaries);
    // Also sets the primaries white and the work scale; false, `out` untouched, for degenerate primaries.
    bool ComputeRgbToXyz(Matrix& out, const std::array<double, 8>& xy);
    void TransformVector(Vector& out, const Matrix& m, const Vector& v) const;
    bool InvertMatrix(Matrix& out, const Matrix& m) const;
    void SetMatrixColumn(Matrix& m, int index, const Vector& v) const;
    void MultiplyMatrices(const Matrix& a, const Matrix& b, Matrix& out) const;
    void ScaleVector(Vector& v, float factor) const;
    void TransposeMatrix(const Matrix& in, Matrix& out) const;
    int XyzToColorTemperature(const Vector& xyz, double& kelvin) const;
    void AdaptXyz(const Vector& sourceWhite, const Vector& colour, const Vector& destinationWhite, Vector& out) const;
    void AdaptRgbToXyz(const Matrix& m, const Vector& sourceWhite, Matrix& out, const Vector& destinationWhite) const;
    void TransformColumns(const Matrix& src, const Matrix& m, Matrix& out) const;
    bool SetResetMode(int mode);
    // The conversion in the vendor's form; false, nothing written, when `size`
    // (bytes) is below what the form needs. Base: nine doubles, 72 bytes.
    virtual bool GetConversionMatrix(void* out, std::size_t size);
    bool LoadGamutPrimaries();
    void BuildNativeGamutFromXyY(const PrimaryTriples& primaries);
    void BuildNativeGamut(const Chromaticities& primaries);
    void BuildAdobeRgbGamut(const Chromaticities& primaries);
    void BuildSrgbGamut(const Chromaticities& primaries);
    // Low byte: 0 or 3 identity, 1 Adobe RGB emulation, 2 sRGB emulation; others keep the conversion.
    void SelectConversion(int type);
    // The conversion of a named colour-space record; an unknown name changes nothing.
    virtual void SelectColorSpace(std::string name) = 0;

    std::size_t GetGamutNameCount() const { return gamutNames_.size(); }
    // The named record's ramp is loaded into the display; an unknown name
    // uploads the ramp in force, nothing while no ramp was ever filled.
    void ApplyColorSpaceRamp(std::string name);
    void SetDeviceName(std::string name) { deviceName_ = std::move(name); }
    int SetModelId(std::string id);
    int SetAuxName(std::string name);
    float EncodeRec709(float x) const { return ColorMath::EncodeRec709(x); }
    void EncodeRec709Vector(Vector& v) const { ColorMath::EncodeRec709Vector(v); }
    void EncodeAdobeRgbVector(Vector& v) const { ColorMath::EncodeAdobeRgbVector(v); }
    float EncodeAdobeRgb(float x) const { return ColorMath::EncodeAdobeRgb(x); }
    void EncodeSrgbVector(Vector& v) const { ColorMath::EncodeSrgbVector(v); }
    float EncodeSrgb(float x) const { return ColorMath::EncodeSrgb(x); }
    void EncodeGammaVector(Vector& v) const { ColorMath::EncodeGammaVector(v, gamma_); }
    float EncodeGamma(float x) const { return ColorMath::EncodeGamma(x, gamma_); }
    int SetTransferType(int type);
    void EncodeMatrix(const Matrix& in, int type, Matrix& out) const { ColorMath::EncodeMatrix(in, type, out, gamma_); }
    // Identity conversion and ramp; reset mode 2 makes the white D65, 4 black.
    void ResetOutput();
    void SetWhiteFromRgb(float r, float g, float b);
    void TransformVectorOut(const Vector& v, const Matrix& m, Vector& out) const;
    void SetConversionAndWhite(const Matrix& conversion, const Vector& rgb);
    static int GetModeClass(int code);
    // (Re)creates the colour-space data, waits for its loader to end and builds every table; 1.
    int Initialize(int mode);
    BYTE HasColorSpaceData() const { return dataAvailable_; }
    bool GetColorSpaceNames(std::vector<std::string>& out) const;
    bool GetColorProfileValues(std::string name, ColorProfileValues& out) const;
    // The identity ramp uploaded; 0 when no device context could be made.
    virtual int RestoreGammaRamp();
    // The Type of a named gamma-ramp record as 0..65535, -1 when unknown.
    int GetColorProfileType(std::string name);
    int GetPanelId(std::string& out) const;
    int ParsePrimary(int kind, const std::string& text);
    int GetPrimaries(PrimaryTriples& out) const;
    int SetTargetPrimaries(const PrimaryTriples& primaries);
    virtual int BuildDriverConversion(const Matrix& matrix, ConversionBlock& out) = 0;
    virtual int SetPrimarySource(int) { return 0; }
    int ClampMatrix(Matrix& m) const;
    double DecodeSrgb(double x) const { return ColorMath::DecodeSrgb(x); }
    double EncodeSrgbPrecise(double x) const { return ColorMath::EncodeSrgbPrecise(x); }
    double EncodeGammaPrecise(double x, double gamma) const { return ColorMath::EncodeGammaPrecise(x, gamma); }

    const std::string& ModelId() const { return modelId_; }
    const std::string& DeviceName() const { return deviceName_; }
    ColorSpaceDataSet* ColorSpaceData() const { return colorSpaceData_.get(); }
    const MatrixF& CurrentConversion() const { return currentConversion_; }
    const MatrixF& ReportedConversion() const { return reportedConversion_; }
    const MatrixF& SrgbEmulation() const { return srgbEmulation_; }
    const MatrixF& AdobeRgbEmulation() const { return adobeRgbEmulation_; }
    const Ramp& CurrentGammaRamp() const { return currentRamp_; }
    const std::array<float, 3>& WhiteXyz() const { return whiteXyz_; }
    const std::array<float, 2>& WhiteXy() const { return whiteXy_; }
    const Chromaticities& NativePrimaries() const { return nativePrimaries_; }
    const Matrix& WorkMatrix() const { return workMatrix_; }
    const Matrix& NativeAdapted(std::size_t index) const { return nativeAdapted_.at(index); }
    const Vector& NativeWhite() const { return nativeWhite_; }
    float Gamma() const { return gamma_; }
    int TransferType() const { return transferType_; }

protected:
    ColorMathDisplay(CDisplay& display, std::string modelId, std::int32_t vendorA, std::int32_t vendorB);

    // The colour-space record of `name` when the set holds gamma ramps.
    const ColorSpaceEntry* FindColorSpace(const std::string& name) const;
    // Sends the current ramp to the device context of the device name.
    bool Upload();

    Matrix adobeRgb_{}, adobeRgbInverse_{};
    Matrix srgb_{}, srgbInverse_{};
    Matrix native_{}, nativeInverse_{}, nativeScale_{}, nativeScaleInverse_{};
    Matrix srgbScale_{}, srgbScaleInverse_{};
    Vector nativeWhite_{};
    Vector primariesWhite_{};
    MatrixF srgbEmulation_{};
    MatrixF adobeRgbEmulation_{};
    MatrixF identity_ = ColorMath::kIdentityF;
    Ramp currentRamp_{};
    Ramp identityRamp_{};
    bool rampFilled_ = false;
    AdaptedTable srgbAdapted_{}, srgbInverseAdapted_{};
    AdaptedTable adobeRgbAdapted_{}, adobeRgbInverseAdapted_{};
    AdaptedTable nativeAdapted_{}, nativeInverseAdapted_{};
    std::vector<std::string> gamutNames_;
    std::vector<std::string> gammaRampNames_;
    std::int32_t whitePending_ = 0;
    ConversionBlock conversionBlock_{};
    Matrix requestedConversion_{};
    std::array<Vector, ColorMath::kIlluminants> referenceWhites_{};
    std::array<Vector, 12> whiteTable_{};
    Matrix workMatrix_{}, workInverse_{}, workScale_{}, workScaleInverse_{};
    MatrixF currentConversion_{};
    MatrixF reportedConversion_{};
    std::int32_t transferType_ = 0;
    std::int32_t amdPrimarySource_ = 0;
    std::int32_t vendorA_ = 0;
    std::int32_t vendorB_ = 0;
    std::array<float, 3> whiteXyz_{};
    float gamma_ = ColorMath::kDefaultGamma;
    std::array<float, 2> whiteXy_{};
    PrimaryTriples parsedPrimaries_{};
    PrimaryTriples targetPrimaries_{};
    PrimaryTriples rec709Primaries_{};
    Matrix amdMatrix_{}, amdInverse_{};
    std::string deviceName_;
    std::string modelId_;
    std::string auxName_;
    BYTE dataAvailable_ = 1;
    Chromaticities nativePrimaries_{};
    bool nativeSpans_ = false;
    Chromaticities srgbPrimaries_{};
    Chromaticities adobeRgbPrimaries_{};
    std::int32_t resetMode_ = 0;
    std::unique_ptr<ColorSpaceDataSet> colorSpaceData_;
    CDisplay* display_ = nullptr;

private:
    // `m` adapted from the primaries white to every reference white, the last
    // entry to `last` (the matrix itself when null), and their inverses.
    void BuildAdapted(const Matrix& m, AdaptedTable& adapted, AdaptedTable& inverses, const Vector* last) const;
};

// A single written little-endian into a block.
void PutBlockSingle(ConversionBlock& block, std::size_t offset, float value);
void PutBlockInt(ConversionBlock& block, std::size_t offset, std::int32_t value);
