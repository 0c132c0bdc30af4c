// CDisplay: one object per physical display, bound to the driver that found
// it. Operations on a display are forwarded to its driver; DDC/CI runs through
// the driver's packet transport, gated by the display's cache record.
#pragma once

#include "Vistrel/display/CardInfo.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CDriver;
struct ColorTransformRecord;

class CDisplay {
public:
    CDisplay() = default;
    virtual ~CDisplay() = default;
    CDisplay(const CDisplay&) = delete;
    CDisplay& operator=(const CDisplay&) = delete;

    void SetDriver(CDriver* driver) { driver_ = driver; }
    CDriver* GetDriver() const { return driver_; }
    // The kind bit of the display's driver family.
    virtual DWORD GetApiType() const = 0;
    void SetDisplayIndex(DWORD index) { displayIndex_ = index; }
    DWORD GetDisplayIndex() const { return displayIndex_; }
    void SetDisplayNumber(DWORD number) { displayNumber_ = number; }
    DWORD GetDisplayNumber() const { return displayNumber_; }
    void SetDeviceName(const std::string& name) { deviceName_ = name; }
    // False when the display has no name or the buffer cannot hold it and its terminator.
    bool GetDeviceName(char* buffer, std::size_t size) const;
    const std::string& DeviceName() const { return deviceName_; }
    BOOL GetDriverInfo(DriverInfoRecord* record, DWORD* size);
    BOOL GetDriverName(std::string* name);
    BOOL SetDdcSupported(BOOL supported);
    BOOL IsDdcSupported() const { return ddcSupported_; }
    // 1 when the display cache answered (result 0 or more), else 0.
    int GetDisplayInfo(int code, char* buffer, DWORD* length);
    virtual DWORD GetDisplayId() const = 0;

    BOOL SendVcpCommand(const BYTE* bytes, DWORD* length);
    BOOL GetVCPReply(BYTE* buffer, DWORD* length);
    BOOL getRange(DWORD code, DWORD* type, DWORD* maximum, DWORD* current, BYTE* request, DWORD* requestLength,
                  BYTE* reply, DWORD* replyLength);
    BOOL GetVCPFeature(DWORD code, DWORD* type, DWORD* maximum, DWORD* current);
    // Maximum in bits 16-31, current in bits 0-15; 0 when nothing answered.
    DWORD ReadVcpRaw(BYTE code);
    virtual int InitColorMathAlt(int kind);

    // Colour, view and table operations the vendor displays answer; none in the base.
    virtual BOOL GetViewClone(std::string*) { return FALSE; }
    virtual BOOL RestoreOriginalGammaRamp() { return FALSE; }
    virtual BOOL ResetColor() { return FALSE; }
    virtual BOOL ResetDriver3DLut() { return FALSE; }
    virtual BOOL SetDriverGammaRamp(const void*, DWORD) { return FALSE; }
    virtual BOOL GetDriverGammaRamp(void*, DWORD) { return FALSE; }
    virtual BOOL SetColorMatrix(const double*) { return FALSE; }
    virtual BOOL SetDisplayGamutAndWhitePoint(ColorTransformRecord*) { return FALSE; }
    virtual BOOL GetDisplayGamutAndWhitePoint(void*, DWORD) { return FALSE; }
    virtual BOOL GetDisplayGamut(void*, DWORD*) { return FALSE; }
    virtual BOOL SetDisplayGamut(const void*, DWORD) { return FALSE; }
    virtual BOOL GetColorFeatureData(void*, DWORD) { return FALSE; }
    virtual BOOL Set3DLut(const void*, DWORD) { return FALSE; }
    virtual BOOL Get3DLutSize(DWORD*) { return FALSE; }
    virtual BOOL Get1DLutSize(DWORD*) { return FALSE; }
    virtual BOOL SetSaturation(int, int) { return FALSE; }
    virtual BOOL IsHardware3DLutEnabled() const { return FALSE; }
    virtual BOOL IsSaturationSupported() const { return FALSE; }

    virtual BOOL GetVendorRecord(void* buffer, DWORD size) const = 0;
    virtual BOOL SetVendorRecord(const void* record, DWORD size) = 0;
    BOOL GetMonitorInfo(void* buffer /* 208 bytes */) const;
    BOOL SetMonitorInfo(const void* record /* 208 bytes */);

    // Three 256-entry ramps, red, green, blue.
    std::array<std::uint16_t, 768>& GammaRamp() { return gammaRamp_; }

    // The graphics driver's colour adjustments and its 3D table switches (Intel CUI).
    virtual BOOL GetColorAdjustments(int, float*, DWORD*, DWORD*, DWORD*, DWORD*) { return FALSE; }
    virtual BOOL EnableSoftware3DLut(BOOL) { return FALSE; }
    virtual BOOL EnableHardware3DLut(BOOL) { return FALSE; }

protected:
    // The 128-byte EDID block the display keeps; nullptr when it keeps none.
    virtual const BYTE* StoredEdid() const { return nullptr; }

    CDriver* driver_ = nullptr;
    DWORD displayIndex_ = 0;
    DWORD displayNumber_ = 0;
    std::string deviceName_;
    BOOL ddcSupported_ = FALSE;
    DWORD ddcWaitMs_ = 20;
    DWORD ddcRetryStepMs_ = 20;
    DWORD capabilityLimit_ = 64;
    std::array<BYTE, 208> monitorInfo_{};
    std::array<std::uint16_t, 768> gammaRamp_{};
    int colorKind_ = 0;
};

// The display of the GDI driver: a 232-byte monitor record as vendor record.
class CGdiApiDisplay : public CDisplay {
public:
    static constexpr DWORD kRecordSize = 232;
    static constexpr std::size_t kEdidOffset = 100;
    static constexpr std::size_t kDisplayIdOffset = 228;

    DWORD GetApiType() const override { return kKindGdi; }
    DWORD GetDisplayId() const override;
    int InitColorMathAlt(int) override { return 0; }
    BOOL GetVendorRecord(void* buffer, DWORD size) const override;
    BOOL SetVendorRecord(const void* record, DWORD size) override;

private:
    std::array<BYTE, kRecordSize> record_{};
};
