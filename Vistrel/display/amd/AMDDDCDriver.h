// CAMDDDCDriver: DDC/CI through the AMD display library's DDC block access
// and its hardware I2C.
#pragma once

#include "Vistrel/display/amd/AMDEnumDriver.h"

#include <vector>

class CAMDDDCDriver : public virtual CAMDEnumDriver {
public:
    CAMDDDCDriver();

    // Adds the destination and source addresses where missing and the checksum.
    [[nodiscard]] BOOL SendCommand(CDisplay* display, const BYTE* packet, DWORD length) override;
    // The same message without a checksum.
    [[nodiscard]] BOOL SendCommandNoCrc(CDisplay* display, const BYTE* packet, DWORD length) override;
    // Reads `length` bytes; the bytes past the reply's own length are zero.
    [[nodiscard]] BOOL GetData(CDisplay* display, BYTE* buffer, DWORD length) override;
    // Reads up to *length bytes; *length becomes the reply's length, never
    // more than was asked for.
    BOOL ReadReply(CDisplay* display, BYTE* buffer, DWORD* length);
    [[nodiscard]] BOOL CheckDdcSupport(CDisplay* display) override;
    // Hardware I2C on the display's own line, the write with addresses and checksum added.
    [[nodiscard]] BOOL ReadHWI2C(CDisplay* display, BYTE* buffer, DWORD length) override;
    [[nodiscard]] BOOL WriteHWI2C(CDisplay* display, const BYTE* bytes, DWORD length) override;
    // *size bytes are asked for; the bytes that came are copied back.
    [[nodiscard]] BOOL ReadHWI2C(CDisplay* display, BYTE* buffer, DWORD* size, int line);
    [[nodiscard]] BOOL WriteHWI2C(CDisplay* display, const BYTE* bytes, DWORD size, int line,
                                  bool addAddressesAndChecksum);

protected:
    DWORD CapabilityMask(DWORD given) const override;

private:
    // 0x6E and 0x51 where the packet lacks them, then the packet, then the
    // checksum when asked; empty when it would not fit the message buffer.
    static std::vector<BYTE> BuildMessage(const BYTE* packet, DWORD length, bool checksum);
    BOOL Send(CDisplay* display, const BYTE* packet, DWORD length, bool checksum);
};
