// CIntelDisplay: a display found by the Intel common-user-interface family.
// It keeps the display's 712-byte record, whose EDID copy answers the
// identity questions, and turns the display's colour operations (gamma ramp,
// colour-space matrix, colour adjustments, 3D table and its switches) into
// calls of its driver's colour and view part.
#pragma once

#include "Vistrel/display/Display.h"
#include "Vistrel/display/intel_cui/CuiDisplayRecord.h"

#include <array>
#include <vector>

class CIntelNODDCDriver;

class CIntelDisplay : public CDisplay {
public:
    static constexpr DWORD k3DLutSize = 4913;
    static constexpr DWORD k1DLutSize = 256;
    static constexpr DWORD kLutBytes = k3DLutSize * 4;
    static constexpr DWORD kCopyLimit = 20000;     // caller bytes a 3D table operation takes
    static constexpr DWORD kScratchSize = 8192;
    static constexpr DWORD kCscBlock = 92;         // the colour-space block
    static constexpr DWORD kTransformRecord = 108; // 16 unused bytes, then the colour-space block
    static constexpr DWORD kRampRecord = 1556;     // 20 header bytes, then 256 red, green and blue entries

    DWORD GetApiType() const override { return kKindIntelCui; }
    DWORD GetDisplayId() const override { return record_.DisplayId(); }
    // The caller's room must exceed 711 bytes.
    BOOL GetVendorRecord(void* buffer, DWORD size) const override;
    BOOL SetVendorRecord(const void* record, DWORD size) override;

    BOOL GetViewClone(std::string* text) override;
    // Caller lengths below one table are refused.
    BOOL GetColorFeatureData(void* buffer, DWORD length) override;
    BOOL Set3DLut(const void* table, DWORD length) override;
    BOOL GetDisplayGamut(void* buffer, DWORD* length) override;
    BOOL SetDisplayGamut(const void* data, DWORD length) override;
    // The record's bytes 16 to 107 are the colour-space block.
    BOOL SetDisplayGamutAndWhitePoint(ColorTransformRecord* record) override;
    BOOL GetDisplayGamutAndWhitePoint(void* record, DWORD size) override;
    BOOL SetDriverGammaRamp(const void* record, DWORD size) override;
    BOOL GetDriverGammaRamp(void* record, DWORD size) override;
    BOOL ResetColor() override;
    BOOL ResetDriver3DLut() override;
    BOOL SetColorMatrix(const double* coefficients) override;
    BOOL SetSaturation(int value, int flag) override;
    BOOL GetColorAdjustments(int flag, float* first, DWORD* second, DWORD* third, DWORD* fourth,
                             DWORD* fifth) override;
    BOOL Get3DLutSize(DWORD* size) override;
    BOOL Get1DLutSize(DWORD* size) override;
    BOOL EnableSoftware3DLut(BOOL value) override;
    BOOL EnableHardware3DLut(BOOL flag) override;
    BOOL IsHardware3DLutEnabled() const override;
    BOOL IsSaturationSupported() const override;

    const CuiDisplayRecord& Record() const { return record_; }
    // The colour-space block last written or read.
    const std::array<BYTE, kCscBlock>& LastColorSpace() const { return lastColorSpace_; }

protected:
    const BYTE* StoredEdid() const override { return record_.Edid(); }
    std::shared_ptr<ColorMathDisplay> MakeColorMath(const std::string& monitorId) override;

private:
    CIntelNODDCDriver* ColorPart() const;
    BOOL WriteColorSpace(const BYTE* record /* 108 bytes */);

    CuiDisplayRecord record_;
    std::array<BYTE, kCscBlock> lastColorSpace_{};
    std::vector<BYTE> lut_ = std::vector<BYTE>(kLutBytes);
    DWORD lut3DSize_ = k3DLutSize;
    DWORD lut1DSize_ = k1DLutSize;
};
