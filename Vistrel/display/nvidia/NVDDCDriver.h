// CNVDDCDriver: DDC/CI over the NVIDIA GPU's I2C bus, with the display masks
// and I2C speeds its callers may set.
#pragma once

#include "Vistrel/display/nvidia/NVEnumDriver.h"

class CNVDDCDriver : public virtual CNVEnumDriver {
public:
    CNVDDCDriver();

    // Appends the checksum; false for a packet that does not fit the buffer with it.
    [[nodiscard]] BOOL SendCommand(CDisplay* display, const BYTE* packet, DWORD length) override;
    // The packet's first byte is the device address; the rest goes as it is.
    [[nodiscard]] BOOL SendCommandNoCrc(CDisplay* display, const BYTE* packet, DWORD length) override;
    // Reads `length` bytes; the bytes past the reply's own length are zero.
    [[nodiscard]] BOOL GetData(CDisplay* display, BYTE* buffer, DWORD length) override;
    // Reads up to *length bytes (at most the buffer size); *length becomes the
    // reply's length: its length byte, the address and length bytes and the
    // checksum, never more than was asked for.
    BOOL ReadReply(CDisplay* display, BYTE* buffer, DWORD* length);
    [[nodiscard]] BOOL CheckDdcSupport(CDisplay* display) override;
    BOOL SetDisplayMask(CDisplay* display, DWORD mask) override;
    BOOL GetDisplayMask(CDisplay* display, void* out, DWORD size) override;
    BOOL EnableDisplayMask(BOOL enable) override;
    BOOL SetReadI2cSpeed(CDisplay* display, DWORD kbit) override;
    BOOL SetWriteI2cSpeed(CDisplay* display, DWORD kbit) override;

protected:
    DWORD CapabilityMask() const override { return 0xC62B; }

private:
    // One try of the version test: send, wait, read 28 bytes, look at the version byte.
    bool TryVersionRequest(CNVDisplay* display, DWORD waitMs);
};
