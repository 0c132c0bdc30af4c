// CNVDisplay: a display on an NVIDIA GPU output. It keeps the record its
// driver found it with, its own version-3 I2C block for DDC/CI, and the
// gamma ramps and matrix it hands the driver as colour-pipeline records.
#pragma once

#include "Platform/vendor/nvapi/NvApi.h"
#include "Vistrel/display/Display.h"

#include <array>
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
};

class CNVDisplay : public CDisplay {
public:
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

private:
    // Each table: 1024 red, green, blue float triples in [0, 1].
    static constexpr std::size_t kTableEntries = kNvColorTableSize / (3 * sizeof(float));

    NV_COLOR_PIPELINE PipelineRecord(const std::array<float, 12>& matrix);

    NvDisplayRecord record_;
    NV_I2C_INFO i2c_;
    NvU32 i2cSpeedCode_ = NVAPI_I2C_SPEED_100KHZ;
    NvU8 ddcPort_ = 1;
    std::vector<float> degamma_;
    std::vector<float> regamma_;
};
