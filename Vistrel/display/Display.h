// CDisplay: one object per physical display, bound to the driver that found
// it. Operations on a display are forwarded to its driver; DDC/CI runs through
// the driver's packet transport, gated by the display's cache record.
#pragma once

#include "Platform/vendor/igcl/IgclApi.h"
#include "Vistrel/display/CardInfo.h"
#include "Vistrel/display/DdcTiming.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDriver;
class ColorMathDisplay;

// What SetDisplayGamutAndWhitePoint takes: a 16-byte header these operations
// leave alone, then one block description of the 3x3 matrix type.
struct ColorTransformRecord {
    BYTE header[16] = {};
    Platform::Igcl::PixelBlock block;
};

// A driver gamma ramp record: a 20-byte header left alone, then 256 red, 256
// green and 256 blue entries.
inline constexpr DWORD kDriverRampHeader = 20;
inline constexpr DWORD kDriverRampRecordSize = kDriverRampHeader + 768 * 2;

// The gamut and white point a display reads: 92 bytes after a 16-byte header.
inline constexpr DWORD kGamutWhitePointSize = 92;
inline constexpr DWORD kGamutWhitePointRecordSize = 16 + kGamutWhitePointSize;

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
    // The number the enumerating driver gave the display, its place in that
    // driver's enumeration: the number SetDisplayNumber stores.
    void SetDriverDisplayIndex(DWORD index) { displayNumber_ = index; }
    DWORD GetDriverDisplayIndex() const { return displayNumber_; }
    void SetDeviceName(const std::string& name) { deviceName_ = name; }
    // False when the display has no name or the buffer cannot hold it and its terminator.
    bool GetDeviceName(char* buffer, std::size_t size) const;
    const std::string& DeviceName() const { return deviceName_; }
    BOOL GetDriverInfo(DriverInfoRecord* record, DWORD* size);
    BOOL GetDriverName(std::string* name);
    // The driver's second identification text (its version text); 0 without a driver.
    BOOL GetDriverLabel(std::string* label);
    // A line of the SDK debug log when `level` is below 256. The text is
    // written as it stands, never used as a format: a caller's "%s" would
    // otherwise read an argument that was never passed.
    void TraceText(const std::string& text, DWORD level, DWORD argument);

    // Kept for the callers; nothing in the display layer reads them.
    void SetStoredValueA(DWORD value) { storedValueA_ = value; }
    DWORD GetStoredValueA() const { return storedValueA_; }
    BOOL SetStoredValueB(DWORD value)
    {
        storedValueB_ = value;
        return TRUE;
    }
    BOOL GetStoredValueB(DWORD* value) const;
    BOOL SetUserText(const std::string& text)
    {
        userText_ = text;
        return TRUE;
    }
    // 0 while the text is empty.
    BOOL GetUserText(std::string* text) const;

    // The driver's query road, open only while the pass-through flag is set;
    // ForwardCheck is the low byte of ForwardQuery's answer as a truth value.
    void SetPassThrough(DWORD value) { passThrough_ = value; }
    DWORD GetPassThrough() const { return passThrough_; }
    DWORD ForwardQuery(DWORD a, DWORD b, DWORD c);
    BOOL ForwardCheck(DWORD a, DWORD b, DWORD c);
    // The driver's answer; 0 without a driver.
    DWORD ForwardToDriver(DWORD a, DWORD b);
    virtual BOOL SetDdcSupported(BOOL supported);
    // The stored DDC status when not 0, else the driver's probe, whose answer is stored.
    [[nodiscard]] virtual BOOL IsDdcSupported();
    // 1 when the monitor answers DDC/CI through the monitor-configuration API.
    [[nodiscard]] BOOL IsDdcSupportedByMonitorApi();
    // 1 when the display cache answered (result 0 or more), else 0.
    int GetDisplayInfo(int code, char* buffer, DWORD* length);
    virtual DWORD GetDisplayId() const = 0;

    // DDC/CI command layer. Packets start at the source address 0x51; the
    // driver adds the destination address and the checksum. Tries and waits
    // are DdcTiming's, on the clock. No driver: 0 before any trace or bus
    // traffic. Every answer says whether the exchange happened and is to be
    // looked at; only the vendor byte transport (WriteData, ReadData) answers
    // success whatever the driver did, because getRange's reply checks decide.
    //
    // Set VCP request into `packet` (6 bytes, `*length` = 6). 0xEF and 0xF0 of
    // an "NRV" model that lists neither go to the registry instead; other
    // codes are not sent (result 1) while the cache record says DDC is not usable.
    [[nodiscard]] BOOL SetVCPFeature(DWORD code, DWORD value, BYTE* packet, DWORD* length);
    // The capability reader's write: waits twice the retry step, needs the
    // record's command-channel and DDC-usable flags; 1 when WriteData succeeded.
    [[nodiscard]] BOOL SendVcpCommand(const BYTE* bytes, DWORD* length);
    // Up to six reads back to back; 1 without reading while DDC is not usable.
    [[nodiscard]] BOOL GetVCPReply(BYTE* buffer, DWORD* length);
    // Up to six reads of `*length` bytes through the driver's GetData; the
    // driver's answer is copied back, never more than was asked.
    [[nodiscard]] BOOL ReceiveData(BYTE* buffer, DWORD* length);
    [[nodiscard]] BOOL SendData(const BYTE* bytes, DWORD* length);
    // Get VCP with reply checks and up to five reads. While the DDC status is
    // 0 every code but 0xEF and 0xF0 answers type 0xFF with no traffic.
    [[nodiscard]] BOOL getRange(DWORD code, DWORD* type, DWORD* maximum, DWORD* current, BYTE* request,
                                DWORD* requestLength, BYTE* reply, DWORD* replyLength);
    [[nodiscard]] virtual BOOL GetVCPFeature(DWORD code, DWORD* type, DWORD* maximum, DWORD* current);
    // Maximum in bits 16-31, current in bits 0-15; 0 when nothing answered.
    [[nodiscard]] DWORD GetVCPPacked(BYTE code);
    // The vendor byte transport. The base passes the bytes to the driver's
    // SendCommand and reads through its GetData (first byte 0x6F), and
    // reports success whatever the driver answered: the reply checks of
    // getRange find a failed exchange.
    [[nodiscard]] virtual BOOL WriteData(const BYTE* bytes, DWORD* length);
    [[nodiscard]] virtual BOOL ReadData(BYTE* buffer, DWORD* length);
    virtual int InitColorMathAlt(int kind);

    // Capability string through the process's capability reader (0 without
    // one), kept in the display's cache record. Code-list indexes past the
    // record's lists answer 0.
    [[nodiscard]] BOOL GetCapabilityString(char* buffer, DWORD* size);
    [[nodiscard]] BOOL SetCapabilityString(const char* text, DWORD length);
    // Writes HKEY_CURRENT_USER\subKey\valueName only after a successful read.
    [[nodiscard]] BOOL SaveCapabilityStringToRegistry(const char* subKey, DWORD* subKeySize, const char* valueName);
    DWORD GetCapabilityStringSize();
    BOOL CapsIsCapSupported(DWORD code);
    [[nodiscard]] BOOL ParseCapabilityString();
    // `*size` in bytes: 128 bytes of values (32 entries) for a code listed with values.
    [[nodiscard]] BOOL GetDiscreteValues(DWORD code, std::int32_t* values, DWORD* size);
    [[nodiscard]] BOOL GetDiscreteEntry(DWORD index, DWORD* code, std::int32_t* values, DWORD* size);
    [[nodiscard]] BOOL GetContinuousCode(DWORD index, DWORD* code);
    DWORD GetDiscreteCount();
    DWORD GetContinuousCount();
    // The value (cut to the 1024 bytes kept) becomes the display's capability string.
    [[nodiscard]] BOOL LoadCapabilityStringFromRegistry(HKEY key, const char* valueName);
    // At most min(*size, 1024) bytes copied, `*size` = the text's length.
    [[nodiscard]] BOOL GetCapabilityStringFromMonitorApi(char* buffer, DWORD* size);

    // Identity and EDID texts, read from the EDID the display keeps (StoredEdid).
    // "%s%02X%02X": the three letters of bytes 8-9, then bytes 11 and 10.
    virtual BOOL GetMonitorId(std::string* id) const;
    // Five bytes from EDID byte 95; the buffer must hold more than four.
    virtual BOOL GetPanelCode(char* buffer, DWORD size) const;
    virtual BOOL GetSerialNumberId(DWORD*) const { return FALSE; }
    // The serial-number descriptor's text, cut at its line feed; false without one.
    virtual BOOL GetMonitorSerialNumber(std::string* serial) const;
    // The monitor-name descriptor's text (at most 13 characters), cut at its line feed; false without one.
    BOOL GetMonitorName(std::string* name) const;
    // The monitor's MCCS version word (VCP code 0xDF) over DDC/CI; 0 when it
    // does not answer. Kept after the first answer, so later calls send nothing.
    DWORD GetMccsVersion();
    // The id the displays plug-in knows the display by, as the graphics-card
    // colour plug-in matched it; 0 until then.
    BOOL SetDisplayId(DWORD id)
    {
        matchedDisplayId_ = id;
        return TRUE;
    }
    DWORD GetMatchedDisplayId() const { return matchedDisplayId_; }
    // The same model id as GetMonitorId.
    BOOL GetPnpIdFromEdid(std::string* id) const { return GetMonitorId(id); }
    // The driver's EDID read into 256 bytes; copied when `*length` allows, `*length` = the answer's length.
    virtual BOOL GetEdid(BYTE* buffer, DWORD* length);

    // DDC/CI through the driver; each answers what the driver answered.
    [[nodiscard]] virtual BOOL SendCommand(const BYTE* bytes, DWORD length);
    [[nodiscard]] virtual BOOL SendCommandNoCrc(const BYTE* bytes, DWORD length);
    [[nodiscard]] virtual BOOL SendCommandRaw(const BYTE* bytes, DWORD length);
    // buffer[0] is set to 0x6F, then `length` bytes are read into it.
    [[nodiscard]] virtual BOOL GetData(BYTE* buffer, DWORD length);
    virtual BOOL SetViewClone(const std::string& view);
    virtual BOOL GetViewClone(std::string*) { return FALSE; }

    // Colour. Kinds 0 and 2 use the hardware pipeline; any kind the colour maths' ramps.
    virtual int InitColorMath(int kind);
    virtual BOOL SetColorMode(const std::string& name);
    virtual BOOL SetColorModeGamut(const std::string& name);
    virtual BOOL RestoreOriginalGammaRamp();
    virtual BOOL ResetColor();
    virtual BOOL ResetDriver3DLut() { return FALSE; }
    virtual BOOL SetDriverGammaRamp(const void* record, DWORD size);
    virtual BOOL GetDriverGammaRamp(void* record, DWORD size);
    // Nine coefficients, row by row.
    virtual BOOL SetColorMatrix(const double* coefficients);
    virtual BOOL ResetColorMatrix();
    virtual BOOL SetDisplayGamutAndWhitePoint(ColorTransformRecord*) { return FALSE; }
    virtual BOOL GetDisplayGamutAndWhitePoint(void*, DWORD) { return FALSE; }
    virtual BOOL GetDisplayGamut(void*, DWORD*) { return FALSE; }
    virtual BOOL SetDisplayGamut(const void*, DWORD) { return FALSE; }
    virtual BOOL GetColorFeatureData(void*, DWORD) { return FALSE; }
    virtual BOOL Set3DLut(const void*, DWORD) { return FALSE; }
    virtual BOOL Get3DLutSize(DWORD*) { return FALSE; }
    virtual BOOL Get1DLutSize(DWORD*) { return FALSE; }
    // `bytes` / 8 must equal the driver's 1D LUT size.
    virtual BOOL Set1DLut(const void* lut, DWORD bytes);
    virtual BOOL Get1DLut(void* lut, DWORD bytes);
    virtual BOOL SetHueSaturation(double, double) { return FALSE; }
    virtual BOOL GetHueSaturation(double*, double*) const { return FALSE; }
    // Flag 0: SetHueSaturation with hue 0 and the value; other flags do nothing.
    virtual BOOL SetSaturation(int value, int flag);
    // Value -100..100 gives every hue sector the weight (v + 100) / 200 x 0.5 + 0.75.
    virtual BOOL SetSaturation3DLut(int value);
    virtual BOOL IsHardware3DLutEnabled() const { return FALSE; }
    virtual BOOL IsSaturationSupported() const { return FALSE; }
    virtual BOOL IsControlLibraryDisplay() const { return FALSE; }
    // Non-zero once the colour maths accepted the colour mode in force.
    BOOL IsColorReady() const { return colorMathReady_; }
    void SetColorReady(BOOL ready) { colorMathReady_ = ready; }
    int ColorKind() const { return colorKind_; }
    ColorMathDisplay* ColorMath() const { return colorMath_.get(); }

    // The colour spaces of the colour maths (its colour-profile names). Each
    // answers 0 without colour maths. The count fills the display's name list
    // when it is empty and counts it; the names refresh it and append it to `names`.
    BOOL GetColorSpaceCount(DWORD* count);
    BOOL GetColorSpaceNames(std::vector<std::string>* names);
    // The index of the first name that contains `text`; -1 when none does or
    // there is no colour maths.
    int FindColorSpace(const std::string& text);
    // The colour space in force and the one before the last change (vendors keep them).
    BOOL GetCurrentColorSpace(std::string* name) const;
    BOOL GetPreviousColorSpace(std::string* name) const;
    // The colour maths' profile type of the colour space in force; 0 without colour maths.
    int GetColorProfileType();
    // The panel id of the colour-space data, once the colour mode was accepted.
    BOOL GetPanelId(std::string* id);

    // The GDI gamma ramp of the display's device from a 1556-byte ramp record
    // (a 20-byte header, then 256 red, green and blue entries). The set takes
    // the adapter part of a monitor's device name and "\\.\Display1" for no
    // name; the read uses the device name as it stands. 0 when no device
    // context can be made, or the record is missing or short.
    BOOL SetGammaRamp(const void* record, DWORD size);
    BOOL GetGammaRamp(void* record, DWORD size);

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
    // One getRange with a 10-byte request and a 12-byte reply; its result.
    [[nodiscard]] BOOL GetVCPFeatureOnce(DWORD code, DWORD* type, DWORD* maximum, DWORD* current);
    // The registry's copy of 0xEF and 0xF0 for the models that do not take them.
    void EmulatePowerTableCode(DWORD code, DWORD value, const std::string& modelId);
    // The colour maths of the display's vendor kind; none in the base.
    virtual std::shared_ptr<ColorMathDisplay> MakeColorMath(const std::string&) { return nullptr; }

    CDriver* driver_ = nullptr;
    DWORD displayIndex_ = 0;
    DWORD displayNumber_ = 0;
    std::string deviceName_;
    BOOL ddcSupported_ = FALSE;
    DWORD ddcWaitMs_ = DdcTiming::kSettleMs;
    DWORD ddcRetryStepMs_ = DdcTiming::kRetryStepMs;
    DWORD capabilityLimit_ = 64;
    std::array<BYTE, 208> monitorInfo_{};
    std::array<std::uint16_t, 768> gammaRamp_{};
    int colorKind_ = 0;
    std::shared_ptr<ColorMathDisplay> colorMath_;
    BOOL colorMathReady_ = FALSE;
    std::vector<std::string> colorSpaceNames_;
    std::string currentColorSpace_;
    std::string previousColorSpace_;
    std::string userText_;
    DWORD passThrough_ = 0;
    DWORD storedValueA_ = 0;
    DWORD storedValueB_ = 0;
    DWORD matchedDisplayId_ = 0;
    DWORD mccsVersion_ = 0;

private:
    // The text of the first EDID descriptor with the tag, cut at its line feed.
    BOOL GetDescriptorText(BYTE tag, std::string* text) const;
    // The name list anew from the colour maths; emptied when it has none.
    BOOL RefreshColorSpaceNames();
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
    // No byte transport and no DDC/CI through GDI.
    [[nodiscard]] BOOL WriteData(const BYTE*, DWORD*) override { return FALSE; }
    [[nodiscard]] BOOL ReadData(BYTE*, DWORD*) override { return FALSE; }
    [[nodiscard]] BOOL IsDdcSupported() override { return FALSE; }
    BOOL SetDdcSupported(BOOL) override { return FALSE; }

protected:
    // The monitor's EDID as the driver put it in the record.
    const BYTE* StoredEdid() const override { return record_.data() + kEdidOffset; }

private:
    std::array<BYTE, kRecordSize> record_{};
};
