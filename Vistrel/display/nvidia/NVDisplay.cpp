#include "Vistrel/display/nvidia/NVDisplay.h"

#include "Vistrel/display/Driver.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::array<float, 12> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

} // namespace

CNVDisplay::CNVDisplay() : degamma_(kTableEntries * 3), regamma_(kTableEntries * 3)
{
    i2c_.version = NV_I2C_INFO_VER3;
    for (std::size_t i = 0; i < 256; ++i) {
        for (std::size_t channel = 0; channel < 3; ++channel) {
            gammaRamp_[channel * 256 + i] = static_cast<std::uint16_t>(i * 257);
        }
    }
}

BOOL CNVDisplay::GetVendorRecord(void* buffer, DWORD size) const
{
    if (!buffer || size < sizeof record_) {
        return FALSE;
    }
    std::memcpy(buffer, &record_, sizeof record_);
    return TRUE;
}

BOOL CNVDisplay::SetVendorRecord(const void* record, DWORD size)
{
    if (!record || size < sizeof record_) {
        return FALSE;
    }
    std::memcpy(&record_, record, sizeof record_);
    return TRUE;
}

NV_COLOR_PIPELINE CNVDisplay::PipelineRecord(const std::array<float, 12>& matrix)
{
    const bool zero = std::all_of(matrix.begin(), matrix.end(), [](float v) { return v == 0.0f; });
    const auto& used = zero ? kIdentity : matrix;
    NV_COLOR_PIPELINE record;
    record.version = NV_COLOR_PIPELINE_VER;
    std::memcpy(reinterpret_cast<NvU8*>(&record) + kNvColorMatrixOffset, used.data(), sizeof used);
    for (std::size_t i = 0; i < kTableEntries; ++i) {
        const float x = static_cast<float>(i) / static_cast<float>(kTableEntries - 1);
        const std::size_t ramp = i * 255 / (kTableEntries - 1);
        for (std::size_t channel = 0; channel < 3; ++channel) {
            degamma_[i * 3 + channel] = x;
            regamma_[i * 3 + channel] = static_cast<float>(gammaRamp_[channel * 256 + ramp]) / 65535.0f;
        }
    }
    record.firstTable = degamma_.data();
    record.secondTable = regamma_.data();
    return record;
}

BOOL CNVDisplay::SetGamut(const std::array<float, 12>& matrix)
{
    if (!driver_) {
        return FALSE;
    }
    NV_COLOR_PIPELINE record = PipelineRecord(matrix);
    return driver_->SetDisplayGamutNv(this, &record, sizeof record);
}

BOOL CNVDisplay::SetGammaRamp()
{
    if (!driver_) {
        return FALSE;
    }
    NV_COLOR_PIPELINE record = PipelineRecord({});
    return driver_->SetDisplayGamma(this, &record, sizeof record);
}

BOOL CNVDisplay::GetGamut(std::array<float, 12>* matrix)
{
    if (!matrix) {
        return FALSE;
    }
    NvU32 displayId = 0;
    if (NvAPI_SYS_GetDisplayIdFromGpuAndOutputId(record_.gpu, record_.outputId, &displayId) != NVAPI_OK) {
        return FALSE;
    }
    NV_COLOR_PIPELINE record;
    record.version = NV_COLOR_PIPELINE_VER;
    if (NvAPI_ColorPipelineGet(displayId, &record) != NVAPI_OK) {
        return FALSE;
    }
    std::memcpy(matrix->data(), reinterpret_cast<const NvU8*>(&record) + kNvColorMatrixOffset, sizeof *matrix);
    return TRUE;
}
