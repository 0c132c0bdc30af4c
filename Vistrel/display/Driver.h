// CDriver: the display SDK's driver interface, 83 operations in a fixed order,
// each with a safe default (false, nothing done), plus the members every
// driver shares and the monitor-configuration road that all inherit.
// Operations never throw; failure is 0.
#pragma once

#include "Vistrel/display/CardInfo.h"
#include "Vistrel/display/WaitableObject.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Gives the display layer one base class to call whatever adapter is behind a display. A CDisplay
// holds a driver pointer and passes itself as an argument, so one driver object can serve many
// displays. Inline defaults answer FALSE or 0, so a derived driver overrides just what its adapter
// can do, while the pure operations must be written by each concrete driver. Packet and
// capability-string calls form one path to the monitor, and the Vista operations, defined out of
// line and inherited, form a second one. The protected fields are the state that base and derived
// code share.
class CDisplay;
class VistaDDC;

// An override has to repeat the parameter types exactly and should be marked override; a changed
// type would otherwise declare a new function and leave the default here answering FALSE.
class CDriver : public CWaitableObject {
public:
    CDriver();
    // Virtual, because the factory table owns drivers as unique_ptr<CDriver> and destroys them
    // through this base.
    ~CDriver() override;

    // Holds a position in the virtual order; removing it would move each later operation up one
    // slot.
    virtual BOOL Reserved4() { return FALSE; }
    virtual BOOL EnumerateDisplays();
    // Loading need not involve a library: CGDIDriver simply runs EnumerateDisplays here.
    virtual BOOL LoadLib() = 0;
    virtual BOOL UnloadLib() = 0;
    virtual BOOL GetCardInfo(DWORD index, CardInfo* card) = 0;
    virtual BOOL GetEdidData(CDisplay* display, BYTE* buffer, DWORD* length) = 0;
    virtual DWORD GetDriverType() { return driverType_; }
    virtual BOOL GetDriverName(std::string* name);
    virtual BOOL GetDriverInfo(DriverInfoRecord* record) = 0;
    // `packet` without its checksum, which the driver appends.
    [[nodiscard]] virtual BOOL SendCommand(CDisplay*, const BYTE*, DWORD) { return FALSE; }
    [[nodiscard]] virtual BOOL SendCommandNoCrc(CDisplay*, const BYTE*, DWORD) { return FALSE; }
    [[nodiscard]] virtual BOOL SendCommandRaw(CDisplay*, const BYTE*, DWORD) { return FALSE; }
    // The default leaves the buffer untouched, so after FALSE the caller must not read it as a
    // reply.
    [[nodiscard]] virtual BOOL GetData(CDisplay*, BYTE*, DWORD) { return FALSE; }
    [[nodiscard]] virtual BOOL GetDataRaw(CDisplay*, BYTE*, DWORD) { return FALSE; }
    // The size passed to GetCapString has to count the terminator: a text of 300 characters needs
    // a buffer of 301 bytes.
    [[nodiscard]] virtual BOOL GetCapStringSize(CDisplay*, DWORD*) { return FALSE; }
    // `size`: the bytes of the buffer, the string's NUL among them.
    [[nodiscard]] virtual BOOL GetCapString(CDisplay*, char*, DWORD) { return FALSE; }
    virtual BOOL Reserved20() { return FALSE; }
    [[nodiscard]] virtual BOOL GetRange(CDisplay*, BYTE, DWORD*, DWORD*) { return FALSE; }
    [[nodiscard]] virtual BOOL CheckDdcSupport(CDisplay*) { return FALSE; }
    virtual BOOL SetDisplayMask(CDisplay*, DWORD) { return FALSE; }
    virtual BOOL GetDisplayMask(CDisplay*, void*, DWORD) { return FALSE; }
    virtual BOOL EnableDisplayMask(BOOL) { return FALSE; }
    virtual BOOL SetReadI2cSpeed(CDisplay*, DWORD) { return FALSE; }
    virtual BOOL SetWriteI2cSpeed(CDisplay*, DWORD) { return FALSE; }
    virtual BOOL Reserved28() { return FALSE; }
    virtual BOOL Reserved29() { return FALSE; }
    [[nodiscard]] virtual BOOL ReadHWI2C(CDisplay*, BYTE*, DWORD) { return FALSE; }
    [[nodiscard]] virtual BOOL WriteHWI2C(CDisplay*, const BYTE*, DWORD) { return FALSE; }
    virtual BOOL Reserved32() { return FALSE; }
    virtual BOOL Reserved33() { return FALSE; }
    virtual BOOL GetViewClone(CDisplay*, std::string*) { return FALSE; }
    virtual BOOL SetViewClone(CDisplay*, const std::string&) { return FALSE; }
    virtual BOOL GetGamutCaps(CDisplay*, void*, DWORD) { return FALSE; }
    virtual BOOL GetDisplayGamut(CDisplay*, void*, DWORD) { return FALSE; }
    virtual BOOL SetDisplayGamut(CDisplay*, const void*, DWORD) { return FALSE; }
    virtual BOOL Reserved39() { return FALSE; }
    virtual BOOL Reserved40() { return FALSE; }
    virtual BOOL Reserved41() { return FALSE; }
    virtual BOOL Reserved42() { return FALSE; }
    virtual BOOL GetDisplayReGamma(CDisplay*, void*, DWORD) { return FALSE; }
    virtual BOOL SetDisplayReGamma(CDisplay*, const void*, DWORD) { return FALSE; }
    virtual BOOL Reserved45() { return FALSE; }
    virtual BOOL Reserved46() { return FALSE; }
    virtual BOOL Reserved47() { return FALSE; }
    virtual BOOL Get3DLut(CDisplay*, void*, DWORD) { return FALSE; }
    virtual BOOL Set3DLut(CDisplay*, const void*, DWORD) { return FALSE; }
    virtual BOOL Reset3DLut(CDisplay*) { return FALSE; }
    virtual BOOL GetColorTemperatureSource(CDisplay*, void*, DWORD) { return FALSE; }
    virtual BOOL SetColorTemperatureSource(CDisplay*, DWORD) { return FALSE; }
    virtual BOOL SetDisplayGamma(CDisplay*, const void*, DWORD) { return FALSE; }
    virtual BOOL GetDisplayGamma(CDisplay*, void*, DWORD) { return FALSE; }
    virtual BOOL GetDisplayColor(CDisplay*, void*, DWORD) { return FALSE; }
    virtual BOOL SetDisplayColor(CDisplay*, const void*, DWORD) { return FALSE; }
    virtual BOOL Get1DLutSize(CDisplay*, DWORD*) { return FALSE; }
    virtual BOOL Get3DLutSize(CDisplay*, DWORD*) { return FALSE; }
    virtual BOOL SetSaturation3DLut(CDisplay*, const void*, DWORD) { return FALSE; }
    virtual BOOL ResetColorMatrix(CDisplay*, DWORD) { return FALSE; }
    virtual BOOL SetDisplayGamutNv(CDisplay*, const void*, DWORD) { return FALSE; }
    virtual BOOL RemoveDisplays();
    // The shared_ptr is taken by value, so the caller hands over a share of ownership and can keep
    // its own.
    virtual BOOL AddDisplay(DWORD displayId, std::shared_ptr<CDisplay> display);
    virtual DWORD GetDisplayCount();
    virtual BOOL SetDisplayString(CDisplay* display, const std::string& text) = 0;
    virtual DWORD IsDdcVerified() { return ddcVerified_; }
    virtual BOOL MatchServiceDisplay(CDisplay*) { return FALSE; }
    virtual CDriver* GetServiceDriver();
    virtual BOOL Reserved69() { return FALSE; }
    // CDisplay::GetDriverLabel answers through this, after checking that both the driver and the
    // text pointer are non-null.
    virtual BOOL GetDriverVersion(std::string* version);
    virtual BOOL SetDisplayGamutEx(CDisplay*, const void*, DWORD) { return FALSE; }
    virtual BOOL EnableSoftware3DLut(BOOL) { return FALSE; }
    virtual BOOL EnableHardware3DLut(BOOL) { return FALSE; }
    virtual BOOL IsHardware3DLutEnabled() { return FALSE; }
    virtual BOOL is_saturation_supported(CDisplay*) { return FALSE; }
    [[nodiscard]] virtual BOOL VistaIsDDCSupported(CDisplay* display);
    virtual BOOL VistaRefresh();
    [[nodiscard]] virtual BOOL VistaSetVCPFeature(CDisplay* display, BYTE code, DWORD value);
    [[nodiscard]] virtual BOOL VistaGetVCPFeature(CDisplay* display, BYTE code, DWORD* type, DWORD* maximum,
                                                  DWORD* current);
    // No size is passed, so the caller must always supply the full 1024 bytes.
    [[nodiscard]] virtual BOOL VistaGetCapString(CDisplay* display, char* buffer /* 1024 bytes */);
    virtual BOOL VistaGetDriverInfo(CDisplay* display, DriverInfoRecord* record);
    // Pure, unlike GetDriverType, which returns a stored field that starts at 0; CGDIDriver
    // answers kKindGdi.
    virtual DWORD GetDriverKind() = 0;
    // Queries passed through by a display; no driver of this system answers them.
    virtual DWORD ForwardQuery(DWORD, DWORD, DWORD) { return 0; }
    // CDisplay calls this without testing passThrough_, which it does test before ForwardQuery. It
    // also returns 0 when it has no driver, so 0 does not tell the two cases apart.
    virtual DWORD ForwardToDriver(CDisplay*, DWORD, DWORD) { return 0; }

protected:
    std::vector<CardInfo> cardList_;
    std::map<DWORD, std::string> displayTexts_;
    DWORD driverType_ = 0;
    std::string driverName_;
    // Null until set; a forward declaration of VistaDDC is enough for a pointer.
    VistaDDC* vista_ = nullptr;
    DWORD ddcVerified_ = 0;
    CDriver* owner_ = nullptr;
    std::string version_;
};
