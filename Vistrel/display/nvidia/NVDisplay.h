// CNVDisplay: a display on an NVIDIA GPU output. It keeps the record its
// driver found it with, its own version-3 I2C block for DDC/CI, and the
// gamma ramps and matrix it hands the driver as colour-pipeline records: a
// 3 x 4 conversion between a degamma and a regamma table of 1024 entries per
// channel. The last tables sent are kept and re-sent with every new matrix.
#pragma once

#include "Platform/vendor/nvapi/NvApi.h"
#include "Vistrel/display/Display.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

// The vendor record of an NVIDIA display.
struct NvDisplayRecord {
    NvPhysicalGpuHandle gpu = nullptr;
    NvU32 outputId = 0;             // the single output bit; also the default display mask
    NV_EDID edid;
    NvU32 readSpeed = 0;            // kbit/s, version-1 road
    NvU32 writeSpeed = 0;
    char name[64] = {};
    NvU32 displayId = 0;            // GPU ordinal in the low half, display ordinal in the high half
    NvU32 versionOneRoad = 0;       // non-zero: DDC/CI with a version-1 I2C block
    NvU8 driverData[24] = {};
};
static_assert(sizeof(NvDisplayRecord) == 392);

// What SetDisplayGamutAndWhitePoint takes: a 16-byte header left alone,
// then one colour-pipeline record.
struct NvConversionRecord {
    BYTE header[16] = {};
    BYTE record[sizeof(NV_COLOR_PIPELINE)] = {};
};
static_assert(sizeof(NvConversionRecord) == 176);

class CNVDisplay : public CDisplay {
public:
    static constexpr DWORD kScratchSize = 8192;
    static constexpr DWORD kRecordSize = sizeof(NV_COLOR_PIPELINE);
    // Each table: 1024 red, green, blue float triples.
    static constexpr std::size_t kTableEntries = kNvColorTableSize / (3 * sizeof(float));
    using Table = std::vector<float>;

    CNVDisplay();

    DWORD GetApiType() const override { return kKindNvidia; }
    DWORD GetDisplayId() const override { return record_.displayId; }
    BOOL GetVendorRecord(void* buffer, DWORD size) const override;
    BOOL SetVendorRecord(const void* record, DWORD size) override;
    const NvDisplayRecord& Record() const { return record_; }

    NV_I2C_INFO& I2cBlock() { return i2c_; }
    NvU32 I2cSpeedCode() const { return i2cSpeedCode_; }
    NvU8 DdcPort() const { return ddcPort_; }

    // A 3 x 4 matrix row by row (all zero: identity) through the driver's gamut write.
    BOOL SetGamut(const std::array<float, 12>& matrix);
    // The display's gamma ramps through the driver's gamma write.
    BOOL SetGammaRamp();
    // The matrix the driver holds now, read from NVAPI directly.
    BOOL GetGamut(std::array<float, 12>* matrix);

    // The identity is read from the EDID the driver reads on every call.
    [[nodiscard]] BOOL SendCommandNoCrc(const BYTE* bytes, DWORD length) override;
    // Never more than `length` bytes.
    [[nodiscard]] BOOL GetData(BYTE* buffer, DWORD length) override;
    // The driver's reply as it comes, no first byte set beforehand; 1 whatever it answered.
    [[nodiscard]] BOOL ReadData(BYTE* buffer, DWORD* length) override;

    // Colour mode: 0 conversion and maths, 1 maths only, 2 conversion only.
    int InitColorMath(int mode) override;
    BOOL SelectColorSpace(const std::string& name);
    BOOL SetColorMode(const std::string& name) override { return SelectColorSpace(name); }

    // The output's colour-pipeline record straight from NVAPI (160 bytes, bounded by *size).
    BOOL GetDisplayGamut(void* buffer, DWORD* size) override;
    // The first 160 bytes of `buffer` to NVAPI.
    BOOL SetDisplayGamut(const void* buffer, DWORD size) override;
    // A zero first matrix goes as the identity; the kept tables go with it.
    BOOL SetDisplayGamutAndWhitePoint(const NvConversionRecord& record);
    using CDisplay::SetDisplayGamutAndWhitePoint;
    // `record` is an NvConversionRecord; its record part takes what was read.
    BOOL GetDisplayGamutAndWhitePoint(void* record, DWORD size) override;
    // A ramp record (kDriverRampRecordSize bytes) as the regamma table of the
    // current conversion; a missing or short record counts as zeros.
    BOOL ApplyReGamma(const void* ramp, DWORD size);
    BOOL ApplyGamutAndReGamma(const void* ramp, DWORD size, const NvConversionRecord& record);
    // The colour maths' conversion of the matrix.
    BOOL SetColorMatrix(const double* coefficients) override;
    BOOL ResetColor() override;

    const Table& RegammaCache() const { return regammaCache_; }
    const Table& DegammaCache() const { return degammaCache_; }
    const std::array<BYTE, kRecordSize>& LastRecordRead() const { return lastRead_; }

    // The regamma table of a ramp's three curves sampled through the sRGB
    // decoding; empty when the ramp makes no curve.
    static Table RegammaTable(const std::array<std::uint16_t, 768>& ramp);
    static Table DegammaTable();

protected:
    const BYTE* StoredEdid() const override;
    std::shared_ptr<ColorMathDisplay> MakeColorMath(const std::string& modelId) override;

private:
    NV_COLOR_PIPELINE PipelineRecord(const std::array<float, 12>& matrix);
    // The output's NVAPI display id; empty after an invalid-GPU trace or an NVAPI failure.
    std::optional<NvU32> NvapiDisplayId();
    std::string DriverName() const;

    NvDisplayRecord record_;
    NV_I2C_INFO i2c_;
    NvU32 i2cSpeedCode_ = NVAPI_I2C_SPEED_100KHZ;
    NvU8 ddcPort_ = 1;
    std::vector<float> degamma_;
    std::vector<float> regamma_;
    Table regammaCache_;
    Table degammaCache_;
    Table blank_;
    std::array<BYTE, kRecordSize> lastRead_{};
    std::array<BYTE, kScratchSize> scratch_{};
    mutable std::array<BYTE, 128> edid_{};
};
