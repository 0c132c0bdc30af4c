// The display of the Intel control-library drivers: a CDisplay that keeps its
// driver's vendor record (with the panel's EDID), the hue and saturation last
// set, and the colour-transform block and gamut last written or read. Its
// colour operations go to its driver's pipeline.
#pragma once

#include "Vistrel/display/Display.h"
#include "Vistrel/display/intel_igcl/IgclRecords.h"

#include <array>
#include <vector>

template <class V>
class IntelIGCLDisplay : public CDisplay {
public:
    using Record = typename V::Record;
    static constexpr DWORD kScratchSize = 8192;

    DWORD GetApiType() const override { return V::kKind; }
    DWORD GetDisplayId() const override { return record_.displayId; }
    // The caller's size must exceed the record, else the buffer is cleared and false answered.
    BOOL GetVendorRecord(void* buffer, DWORD size) const override;
    BOOL SetVendorRecord(const void* record, DWORD size) override;

    [[nodiscard]] BOOL GetVCPFeature(DWORD code, DWORD* type, DWORD* maximum, DWORD* current) override
    {
        return GetVCPFeatureOnce(code, type, maximum, current);
    }
    BOOL GetViewClone(std::string* view) override;

    BOOL GetColorFeatureData(void* data, DWORD size) override;
    BOOL Set3DLut(const void* table, DWORD size) override;
    BOOL GetDisplayGamut(void* buffer, DWORD* length) override;
    BOOL SetDisplayGamut(const void* block, DWORD size) override;
    BOOL SetDisplayGamutAndWhitePoint(ColorTransformRecord* record) override;
    BOOL GetDisplayGamutAndWhitePoint(void* record, DWORD size) override;
    BOOL ResetDriver3DLut() override;
    BOOL SetHueSaturation(double hue, double saturation) override;
    BOOL GetHueSaturation(double* hue, double* saturation) const override;
    BOOL Get3DLutSize(DWORD* count) override;
    BOOL Get1DLutSize(DWORD* count) override;
    BOOL IsHardware3DLutEnabled() const override { return TRUE; }
    BOOL IsSaturationSupported() const override { return TRUE; }
    BOOL IsControlLibraryDisplay() const override { return TRUE; }

    const Platform::Igcl::PixelBlock& LastTransform() const { return lastTransform_; }

protected:
    const BYTE* StoredEdid() const override { return record_.edid; }
    std::shared_ptr<ColorMathDisplay> MakeColorMath(const std::string& monitorId) override;

private:
    Record record_;
    double hue_ = 0.0;
    double saturation_ = 100.0;
    std::vector<BYTE> scratch_ = std::vector<BYTE>(kScratchSize, 0);
    Platform::Igcl::PixelBlock lastTransform_;
    std::array<BYTE, kGamutWhitePointSize> lastGamut_{};
};

using CIntelIGCL10Display = IntelIGCLDisplay<Igcl10>;
using CIntelIGCL6Display = IntelIGCLDisplay<Igcl06>;

extern template class IntelIGCLDisplay<Igcl10>;
extern template class IntelIGCLDisplay<Igcl06>;
