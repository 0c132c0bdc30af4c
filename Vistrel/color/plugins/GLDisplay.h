// GLDisplay: the graphics-card colour plug-in's handle on one display object
// of its display system. Nearly every operation forwards to the display
// object and returns its answer; the few that adapt buffers say so.
//
// Conventions. Text out: the display object writes into a zeroed buffer of
// the stated size, cut at its first zero. Bounded read (size N): the display
// object fills a zeroed buffer of N bytes and reports the count it produced;
// the caller's in/out count is its capacity: when the capacity holds the
// produced bytes they are copied and the count set, otherwise the caller's
// buffer is cleared (up to its capacity) and false answered. Inputs longer
// than the fixed buffers are cut to them, never copied past them.
//
// The display object belongs to the display system; the wrapper shares it,
// so a wrapper still held on another thread never outlives its display object
// when the system enumerates anew.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDisplay;
struct DriverInfoRecord;

namespace Lumira {

class GLDisplay {
public:
    static constexpr DWORD kDriverNameSize = 512;
    static constexpr DWORD kEdidSize = 256;
    static constexpr DWORD kDeviceNameSize = 255;
    static constexpr DWORD kCapabilitySize = 2048;
    static constexpr DWORD kVendorBlockSize = 16384;
    static constexpr DWORD kReplySize = 1024;
    static constexpr DWORD kLongReplySize = 2048;
    static constexpr DWORD kVendorInfoSize = 256;
    static constexpr DWORD kPixelTransformSize = 1024;
    static constexpr DWORD kColorSpaceNameSize = 200;
    static constexpr DWORD kNotFound = 0xFFFFFFFF;

    explicit GLDisplay(std::shared_ptr<CDisplay> displayObject)
        : shared_(std::move(displayObject)), displayObject_(shared_.get())
    {
    }
    virtual ~GLDisplay() = default;
    GLDisplay(const GLDisplay&) = delete;
    GLDisplay& operator=(const GLDisplay&) = delete;

    CDisplay* DisplayObject() const { return displayObject_; }

    // Identity and driver.
    virtual BOOL GetDriverInfo(DriverInfoRecord* record);
    virtual DWORD GetDriverDisplayIndex();
    virtual DWORD GetDisplayIndex();
    virtual BOOL GetDriverApiName(std::string& name);
    virtual DWORD GetMccsVersion();
    virtual BOOL GetPnpId(std::string& id);
    virtual BOOL GetColorSpaceText(std::string& text);
    virtual BOOL GetMonitorName(std::string& name);
    virtual BOOL GetEdid(BYTE* buffer, DWORD* count);
    // PNP id, "_", monitor name, each byte widened as a signed 8-bit value.
    virtual BOOL GetDisplayKey(std::u16string& key);
    virtual BOOL GetDeviceName(std::string& name);
    virtual DWORD GetVendorKind();

    // Capability string.
    virtual BOOL GetCapabilityString(std::string& text);
    virtual BOOL LoadCapabilityString(HKEY key, const char* valueName);
    virtual BOOL SetCapabilityString(const char* text, DWORD length);
    virtual BOOL SaveCapabilityString(const char* subKey, DWORD* subKeySize, const char* valueName);
    virtual DWORD GetCapabilityStringLength();
    virtual BOOL IsCapabilitySupported(DWORD code);
    virtual BOOL ParseCapabilityString();
    virtual BOOL ReservedA() { return FALSE; }
    virtual BOOL ReservedB() { return FALSE; }
    virtual BOOL ReservedC() { return FALSE; }
    virtual BOOL ReservedD() { return FALSE; }
    virtual BOOL ReservedE() { return FALSE; }

    // DDC/CI and I2C traffic.
    virtual BOOL DdcWrite(const BYTE* data, DWORD* length);
    virtual BOOL DdcWriteVariant(const BYTE* data, DWORD* length);
    virtual BOOL DdcWriteDirect(const BYTE* data, DWORD* length);
    virtual BOOL I2cTransaction(const BYTE* data, DWORD* length);
    virtual BOOL ReadVendorBlock(BYTE* buffer, DWORD* count);
    virtual BOOL DdcReadBlock(BYTE* buffer, DWORD* count);
    virtual BOOL SendCommand(const BYTE* data, DWORD length);
    virtual BOOL SetVcp(DWORD code, DWORD value, BYTE* packet, DWORD* length);
    virtual BOOL GetVcpReply(BYTE* buffer, DWORD* count);
    virtual BOOL DdcReceive(BYTE* buffer, DWORD* length);
    virtual BOOL DdcSend(const BYTE* data, DWORD* length);
    virtual DWORD GetVendorDisplayHandle();
    virtual BOOL GetVcp(DWORD code, DWORD* current, DWORD* maximum, DWORD* type);
    virtual BOOL DdcRead(BYTE* buffer, DWORD* count);
    virtual BOOL DdcWriteAgain(const BYTE* data, DWORD* length);
    virtual BOOL ReservedF() { return FALSE; }
    virtual BOOL ReservedG() { return FALSE; }
    virtual BOOL IsDdcEnabled();
    virtual BOOL SetDdcEnabled(BOOL enabled);
    virtual DWORD DriverRequest(DWORD a, DWORD b);
    virtual DWORD DdcQuery(DWORD a, DWORD b, DWORD c);
    virtual BOOL DdcQueryFlag(DWORD a, DWORD b, DWORD c);
    virtual BOOL DdcWriteText(const std::string& text);
    virtual BOOL DdcReadLong(BYTE* buffer, DWORD* count);
    virtual BOOL IsColorDataReady();
    virtual void SetColorDataReady(BOOL ready);
    virtual BOOL ReadVendorInfo(BYTE* buffer, DWORD* count);
    virtual BOOL GetPixelTransform(BYTE* buffer, DWORD* count);
    virtual BOOL SetPixelTransform(const void* block, DWORD size);
    virtual BOOL ReservedH() { return FALSE; }

    // Colour-space data.
    virtual int InitColorData(int mode, int first, int second) = 0;
    virtual int InitColorDataAlternate(int mode, int first, int second) = 0;
    virtual BOOL SelectColorSpace(std::string name) = 0;
    virtual DWORD FindColorSpaceIndex(const std::string& name);
    virtual BOOL ReservedI() = 0;
    virtual BOOL GetColorSpaceName(std::string& name);
    virtual BOOL GetColorSpaceAlternateName(std::string& name);
    virtual BOOL ApplyColorSpace(const std::string& name);
    virtual BOOL GetColorSpaceNames(std::vector<std::string>& names);
    virtual BOOL GetColorSpaceCount(DWORD* count);
    virtual void WriteTrace(const std::string& text, DWORD length);

    // Colour tables.
    virtual BOOL ResetColor();
    virtual BOOL ResetGammaTable();
    virtual BOOL SetColorMatrix(const double* coefficients /* 9, row by row */);
    virtual BOOL SetGammaRamp(const void* record /* 1556 bytes */);
    virtual BOOL Set1DLutRecord(const void* record /* 1556 bytes */, bool amd);
    virtual BOOL Set3DLut(const void* table, DWORD size);
    virtual BOOL SetColorProperty(int property, float value);
    virtual BOOL SetHueSaturation(double hue, double saturation);
    virtual BOOL Get3DLutPointCount(DWORD* count);
    virtual BOOL Set1DLutValues(const void* values, DWORD bytes);
    virtual BOOL Get1DLutPointCount(DWORD* count);
    virtual BOOL Get1DLutValues(void* values, DWORD bytes);
    virtual BOOL Get1DLutRecord(void* record, DWORD size);
    virtual BOOL EnableSoftware3DLut(BOOL on);
    virtual BOOL EnableHardware3DLut(BOOL on);
    virtual BOOL Is3DLutSupported();
    virtual BOOL IsSaturationSupported();
    virtual BOOL IsPartialSaturationSupported();
    virtual BOOL SetPartialSaturation(int value);

protected:
    const std::shared_ptr<CDisplay> shared_;
    CDisplay* const displayObject_;
};

// The six vendor families; they differ only in the family they record.
template <DWORD Kind>
class VendorGLDisplay : public GLDisplay {
public:
    static constexpr DWORD kKind = Kind;
    using GLDisplay::GLDisplay;

    int InitColorData(int mode, int first, int second) override;
    int InitColorDataAlternate(int mode, int first, int second) override;
    BOOL SelectColorSpace(std::string name) override;
    BOOL ReservedI() override { return FALSE; }
};

using NVidiaDisplay = VendorGLDisplay<4>;
using AMDDisplay = VendorGLDisplay<2>;
using IntelControl06Display = VendorGLDisplay<32>;
using IntelControl10Display = VendorGLDisplay<64>;
using GdiDisplay = VendorGLDisplay<16>;
using IntelDisplay = VendorGLDisplay<1>;

extern template class VendorGLDisplay<4>;
extern template class VendorGLDisplay<2>;
extern template class VendorGLDisplay<32>;
extern template class VendorGLDisplay<64>;
extern template class VendorGLDisplay<16>;
extern template class VendorGLDisplay<1>;

} // namespace Lumira
