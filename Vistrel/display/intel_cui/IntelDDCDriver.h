// CIntelDDCDriver: monitor control over DDC/CI for the Intel common-user-
// interface family, as raw I2C transfers through the graphics driver or, once
// a monitor answers only that way, through the driver's MCCS methods; it also
// builds a monitor's capability string from the driver's list of codes. MCCS
// handles may be shared between processes in a named table of ten values.
#pragma once

#include "Vistrel/display/intel_cui/IntelEnumDriver.h"

#include <string>

class CIntelDDCDriver : public virtual CIntelEnumDriver {
public:
    static constexpr DWORD kPacketArea = 512;   // a packet handed to the send operations
    static constexpr DWORD kTransferData = 128; // sent in one transfer
    static constexpr DWORD kMccsPacket = 100;   // a packet or reply of the MCCS form

    CIntelDDCDriver();
    ~CIntelDDCDriver() override;

    [[nodiscard]] BOOL SendCommand(CDisplay* display, const BYTE* packet, DWORD length) override;
    [[nodiscard]] BOOL SendCommandRaw(CDisplay* display, const BYTE* packet, DWORD length) override;
    [[nodiscard]] BOOL SendCommandNoCrc(CDisplay* display, const BYTE* packet, DWORD length) override;
    [[nodiscard]] BOOL GetData(CDisplay* display, BYTE* buffer, DWORD length) override;
    // The base's form: current and maximum.
    [[nodiscard]] BOOL GetRange(CDisplay* display, BYTE code, DWORD* current, DWORD* maximum) override;
    [[nodiscard]] BOOL GetRange(CDisplay* display, DWORD code, DWORD* type, DWORD* current, DWORD* maximum);
    BOOL SendVCPCommand(CDisplay* display, DWORD code, DWORD value);
    [[nodiscard]] BOOL CheckDdcSupport(CDisplay* display) override;
    [[nodiscard]] BOOL GetCapStringSize(CDisplay* display, DWORD* size) override;
    // False when `size` cannot hold the text and its terminator.
    [[nodiscard]] BOOL GetCapString(CDisplay* display, char* text, DWORD size) override;
    BOOL GenerateCapString(DWORD displayNumber, std::string* text);

    BOOL OpenMccs(DWORD displayNumber, DWORD* handle);
    BOOL CloseMccs(DWORD displayNumber, DWORD handle, bool forced);
    // The number of driver instances using the shared table (0 for the private one).
    DWORD MccsUsers() const;

private:
    void CreateGlobalCache();
    void CloseGlobalCache();
    BOOL SendCommandMccs(CDisplay* display, const BYTE* packet, DWORD length);
    BOOL GetDataMccs(CDisplay* display, BYTE* buffer, DWORD length);
    // The capability string cached for the display, generated when empty.
    bool CapabilityText(CDisplay* display, std::string* text);
};
