// CAMDNODDCDriver: the AMD desktop configuration (clone or extended), gamut,
// re-gamma ramps, colour controls and colour-temperature source. The colour
// and re-gamma operations leave the text of their outcome as the driver's
// version text.
#pragma once

#include "Vistrel/display/amd/AMDEnumDriver.h"

class CAMDNODDCDriver : public virtual CAMDEnumDriver {
public:
    CAMDNODDCDriver();

    // Files the current configuration as the clone or the extended one.
    BOOL GetViewClone(CDisplay* display, std::string* buffer) override;
    // A first byte 1 asks for clone, anything else for extended.
    BOOL SetViewClone(CDisplay* display, const std::string& request) override;
    // Out: a 32-bit 0 and the 8 capability bytes (12 bytes).
    BOOL GetGamutCaps(CDisplay* display, void* out, DWORD size) override;
    // Record: a 32-bit gamut reference and the 44-byte gamut data (48 bytes).
    BOOL GetDisplayGamut(CDisplay* display, void* record, DWORD size) override;
    BOOL SetDisplayGamut(CDisplay* display, const void* record, DWORD size) override;
    // The 1536 ramp bytes, red, green and blue.
    BOOL GetRegammaRamp(CDisplay* display, void* ramp, DWORD size);
    BOOL SetRegammaRamp(CDisplay* display, const void* ramp, DWORD size);
    BOOL GetDisplayReGamma(CDisplay* display, void* ramp, DWORD size) override;
    // The whole 1600-byte record.
    BOOL SetDisplayReGamma(CDisplay* display, const void* record, DWORD size) override;
    // Record: a 32-bit colour type, then current, default, minimum, maximum and step as floats.
    BOOL GetDisplayColor(CDisplay* display, void* record, DWORD size) override;
    BOOL SetDisplayColor(CDisplay* display, const void* record, DWORD size) override;
    BOOL GetColorTemperatureSource(CDisplay* display, void* out, DWORD size) override;
    BOOL SetColorTemperatureSource(CDisplay* display, DWORD value) override;
    BOOL is_saturation_supported(CDisplay* display) override;

protected:
    DWORD CapabilityMask(DWORD given) const override { return given | 0xFE80020; }

private:
    // The library's current maps and targets; the status, and whether the first map is a clone.
    int ReadDisplayMaps(DisplayConfig* config, bool* clone);
    void ColorMessage(bool logged, const char* format, ...) __attribute__((format(printf, 3, 4)));
};
