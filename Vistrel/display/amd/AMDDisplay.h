// CAMDDisplay: a display that the AMD display library maps. It keeps the
// record its driver found it with and a share of a parsed-EDID object, empty
// until a reader fills it. Its colour pipeline is the library's: an output
// gamut with its white point, regamma curves, hue and saturation, and the
// colour-temperature source; every exchange goes through the vendor scratch.
#pragma once

#include "Platform/vendor/adl/Adl.h"
#include "Vistrel/display/Display.h"

#include <array>
#include <memory>

namespace LumiraSDK {
struct sEDID_V1;
} // namespace LumiraSDK

// The vendor record of an AMD display.
struct AmdDisplayRecord {
    int adapterIndex = 0;
    int displayIndex = 0;      // the library's logical display index
    int displayType = 0;
    int readSpeed = 0;         // kHz, hardware I2C reads
    int writeSpeed = 0;
    BYTE edid[128] = {};
    DWORD displayId = 0;       // adapter ordinal in the low half, display index + 1 in the high half
    DWORD reserved = 0;
};
static_assert(sizeof(AmdDisplayRecord) == 156);

// A gamut with its white point as the library takes it; coordinates x 10000.
struct AmdGamutRecord {
    int reference = 0;
    BYTE unused[12] = {};
    ADLGamutData gamut;
};
static_assert(sizeof(AmdGamutRecord) == 60);

class CAMDDisplay : public CDisplay {
public:
    // Kinds of SetDisplayColor / GetDisplayColor.
    static constexpr int kSaturation = 0;
    static constexpr int kHue = 1;
    static constexpr DWORD kScratchSize = 8192;
    static constexpr DWORD kGamutBufferSize = 4 + sizeof(ADLGamutData);
    static constexpr DWORD kRegammaRecordSize = 1600;

    CAMDDisplay() = default;

    DWORD GetApiType() const override { return kKindAmd; }
    DWORD GetDisplayId() const override { return record_.displayId; }
    BOOL GetVendorRecord(void* buffer, DWORD size) const override;
    BOOL SetVendorRecord(const void* record, DWORD size) override;
    const AmdDisplayRecord& Record() const { return record_; }
    const std::shared_ptr<LumiraSDK::sEDID_V1>& Edid() const { return edid_; }

    // Byte transport: the driver's own send without checksum, and reads that
    // never pass the caller's length.
    [[nodiscard]] BOOL SendCommandNoCrc(const BYTE* bytes, DWORD length) override;
    [[nodiscard]] BOOL GetData(BYTE* buffer, DWORD length) override;
    // The driver's reply as it comes, no first byte set beforehand; 1 whatever it answered.
    [[nodiscard]] BOOL ReadData(BYTE* buffer, DWORD* length) override;
    // The driver's hardware I2C on the display's own line, the write with
    // addresses and checksum added; *length takes the driver's count.
    BOOL WriteHwI2c(const BYTE* buffer, DWORD* length);
    BOOL ReadHwI2c(BYTE* buffer, DWORD* length);

    // Colour mode: 0 gamut and maths, 1 maths only, 2 gamut only. Makes the
    // AMD colour maths for the monitor's model id.
    int InitColorMath(int mode) override;
    // Selects the colour space in the gamut, the maths' ramp or both, as the
    // colour mode says; 0 for any other mode.
    BOOL SelectColorSpace(const std::string& name);
    BOOL SetColorMode(const std::string& name) override { return SelectColorSpace(name); }

    // A 48-byte gamut buffer: the reference, then the gamut data.
    BOOL GetDisplayGamut(void* buffer, DWORD* size) override;
    BOOL SetDisplayGamut(const void* buffer, DWORD size) override;
    BOOL SetDisplayGamutAndWhitePoint(const AmdGamutRecord& record);
    using CDisplay::SetDisplayGamutAndWhitePoint;
    // `record` is an AmdGamutRecord.
    BOOL GetDisplayGamutAndWhitePoint(void* record, DWORD size) override;
    const AmdGamutRecord& LastGamut() const { return lastGamut_; }

    // Ramp records (kDriverRampRecordSize bytes). The plain regamma pair and
    // the R1 read always answer 0, as the library's answers are not trusted.
    BOOL GetDisplayReGamma(void* ramp, DWORD size);
    BOOL SetDisplayReGamma(const void* ramp, DWORD size);
    BOOL GetDisplayReGammaR1(void* ramp, DWORD size);
    // build: curves resampled through the sRGB encoding; else the ramp as it is.
    BOOL SetDisplayReGammaR1(const void* ramp, DWORD size, BOOL build);
    BOOL ApplyReGamma(const void* ramp, DWORD size, BOOL build) { return SetDisplayReGammaR1(ramp, size, build); }
    BOOL ReadReGamma(void* ramp, DWORD size) { return GetDisplayReGammaR1(ramp, size); }
    // Curves through a power law of `power` when usePower, else the sRGB encoding.
    BOOL SetDisplayGammaPower(const void* ramp, DWORD size, BOOL usePower, double power);

    // Identity gamut, the maths' ramp, identity regamma, hue 0 and saturation 100.
    BOOL ResetColor() override;
    // The new gamut that the matrix makes of the sRGB primaries, D65 white.
    BOOL SetColorMatrix(const double* coefficients) override;
    BOOL SetDisplayColor(int kind, int value);
    BOOL GetDisplayColor(int kind, int* current, int* byDefault, int* minimum, int* maximum, int* step);
    // The colour-temperature source.
    BOOL GetDisplayValue(int* out, DWORD* size);
    BOOL SetDisplayValue(const int* value, DWORD* size);
    // Hands the 12 target singles to the maths and the EDID's chromaticity texts to its parser; 0.
    BOOL LoadEdidPrimaries(const float* record /* 12 singles */);
    DWORD GamutSource() const { return gamutSource_; }

protected:
    const BYTE* StoredEdid() const override { return record_.edid; }
    std::shared_ptr<ColorMathDisplay> MakeColorMath(const std::string& modelId) override;

private:
    // The regamma record of the ramp's three curves through `encode`.
    template <typename Encode>
    bool BuildRegamma(const BYTE* ramp, std::array<BYTE, kRegammaRecordSize>& out, Encode encode) const;
    BOOL WriteRegamma(const std::array<BYTE, kRegammaRecordSize>& record);
    void ClearScratch() { scratch_.fill(0); }

    AmdDisplayRecord record_;
    std::shared_ptr<LumiraSDK::sEDID_V1> edid_;
    std::array<BYTE, kScratchSize> scratch_{};
    AmdGamutRecord lastGamut_;
    DWORD gamutSource_ = 64;
};
