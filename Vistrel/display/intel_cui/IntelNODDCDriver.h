// CIntelNODDCDriver: the colour and view part of the Intel common-user-
// interface family: the graphics driver's gamma ramp, colour-space matrices,
// colour adjustments and 17 x 17 x 17 table, the registry switches of its
// hardware and software tables, and clone or extended views of two displays.
// Writes answer what the library answered: only S_OK is success.
#pragma once

#include "Vistrel/display/intel_cui/IntelEnumDriver.h"

#include <string>
#include <vector>

class CIntelNODDCDriver : public virtual CIntelEnumDriver {
public:
    static constexpr DWORD kGammaText = 1556;  // 20 header bytes, then the 1536-byte ramp
    static constexpr DWORD kMatrixBytes = 36;
    static constexpr DWORD kColorRecord = 24;  // selector, then five values
    static constexpr DWORD kCscWriteBytes = 80; // bEnable, ulReserved, both matrices

    CIntelNODDCDriver();

    BOOL SetDisplayGamma(CDisplay* display, const void* text, DWORD size) override;
    BOOL GetDisplayGamma(CDisplay* display, void* text, DWORD size) override;
    BOOL SetDisplayGamut(CDisplay* display, const void* record, DWORD size) override;
    // The second matrix, 36 bytes; the caller's size is not changed.
    BOOL GetDisplayGamut(CDisplay* display, void* buffer, DWORD size) override;
    BOOL ResetColorMatrix(CDisplay* display, DWORD enable) override;
    BOOL GetDisplayColor(CDisplay* display, void* record, DWORD size) override;
    BOOL SetDisplayColor(CDisplay* display, const void* record, DWORD size) override;
    BOOL is_saturation_supported(CDisplay* display) override;
    BOOL Get3DLut(CDisplay* display, void* buffer, DWORD size) override;
    BOOL Set3DLut(CDisplay* display, const void* table, DWORD size) override;
    BOOL Reset3DLut(CDisplay* display) override;
    BOOL EnableSoftware3DLut(BOOL value) override;
    BOOL EnableHardware3DLut(BOOL flag) override;
    BOOL IsHardware3DLutEnabled() override;
    BOOL GetViewClone(CDisplay* display, std::string* text) override;
    // Byte 0 non-zero asks for clone, zero for extended; byte 1 is the order flag.
    BOOL SetViewClone(CDisplay* display, const std::string& command) override;

    const std::string& LastStatus() const { return lastStatus_; }

private:
    bool MonitorIdOfDisplay(CDisplay* display, DWORD* monitorId);
    BOOL SetHardware3DLut(DWORD monitorId, const BYTE* table);
    BOOL SetSoftware3DLut(DWORD monitorId, const BYTE* table);
    bool ReadViewConfig(std::vector<BYTE>& block, HRESULT* result);
    bool ActivateDualDisplays();
    void InitCloneSettings(std::vector<BYTE>& block);
    void InitExtendedSettings(std::vector<BYTE>& block, BYTE orderFlag);
    void Status(const char* text);

    std::vector<BYTE> lastLut_;
    std::vector<BYTE> readHeader_;
    std::string lastStatus_;
};
