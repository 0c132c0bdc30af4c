/*
 * Talks DDC/CI to monitors on AMD adapters through ADL entry points looked up by name. Commands
 * are framed by BuildMessage and go out through Send; replies come back through ReadReply, which
 * trims them by the monitor's own length byte. The HWI2C pair carries the same kind of bytes
 * through ADL's large I2C payload call instead. Transfers take the driver's re-entrant lock, and a
 * missing entry point, an ADL error or an exception ends in FALSE. CheckDdcSupport joins sending
 * and reading into a probe whose success is stored in the display and the cache.
 */
#include "Vistrel/display/amd/AMDDDCDriver.h"

#include "Vistrel/core/features/VcpCodes.h"
#include "Vistrel/display/Caching.h"
#include "Vistrel/display/DdcTiming.h"
#include "Vistrel/display/DisplayCacheLayout.h"
#include "Vistrel/display/SdkDebugLog.h"

#include <algorithm>
#include <cstring>

namespace {

// 0x6E and 0x6F are one 7-bit I2C address, 0x37, with the write and the read bit; 0x51 is the
// host's source address in DDC/CI.
constexpr BYTE kDestination = 0x6E;
constexpr BYTE kSource = 0x51;
constexpr BYTE kReadAddress = 0x6F;
// Also the largest reply a caller may ask ReadReply for.
constexpr DWORD kReceiveBufferSize = 4096;

using DdcTiming::Wait;

} // namespace

CAMDDDCDriver::CAMDDDCDriver() { driverName_ = "ATI3 DDC API"; }

// Starts from fixed bits and adds one for each colour or regamma function the library offers. The
// entries are only tested for presence, not called, so the void() type does not matter. For
// regamma either name is enough.
DWORD CAMDDDCDriver::CapabilityMask(DWORD) const
{
    const AdlFunctionTable adl = AdlTable();
    DWORD mask = 0x11C62B;
    if (adl.Get<void()>("ADL_Display_Color_Get")) {
        mask |= 0x20000000;
    }
    if (adl.Get<void()>("ADL_Display_Color_Set")) {
        mask |= 0x10000000;
    }
    if (adl.Get<void()>("ADL_Display_Regamma_Get") || adl.Get<void()>("ADL_Display_RegammaR1_Get")) {
        mask |= 0x4000000;
    }
    if (adl.Get<void()>("ADL_Display_Regamma_Set") || adl.Get<void()>("ADL_Display_RegammaR1_Set")) {
        mask |= 0x8000000;
    }
    return mask;
}

// Puts the destination and source addresses in front unless the packet already has them, then
// appends the XOR of all bytes if asked. The packet 51 82 01 DF becomes 6E 51 82 01 DF 63. An
// empty result means the message is too long.
std::vector<BYTE> CAMDDDCDriver::BuildMessage(const BYTE* packet, DWORD length, bool checksum)
{
    std::vector<BYTE> message;
    DWORD at = 0;
    if (at >= length || packet[at] != kDestination) {
        message.push_back(kDestination);
    }
    // Stepping past a supplied destination makes the source test look at the byte after it.
    if (at < length && packet[at] == kDestination) {
        message.push_back(packet[at++]);
    }
    if (at >= length || packet[at] != kSource) {
        message.push_back(kSource);
    }
    message.insert(message.end(), packet + at, packet + length);
    if (checksum) {
        BYTE sum = 0;
        for (BYTE b : message) {
            sum ^= b;
        }
        message.push_back(sum);
    }
    // Measured after framing, which can add up to three bytes, so a packet within the limit may
    // still be refused.
    if (message.size() > kMessageBufferSize) {
        return {};
    }
    return message;
}

// Shared by both send forms; the checksum flag also selects the wording of the log. The packet
// length is bounded before framing, and a message that BuildMessage refuses is not sent.
BOOL CAMDDDCDriver::Send(CDisplay* display, const BYTE* packet, DWORD length, bool checksum)
{
    CObjectLock lock(*this);
    const CAMDDisplay* amd = AmdDisplayOf(display);
    if (!amd || !packet || length > kMessageBufferSize) {
        return FALSE;
    }
    std::vector<BYTE> message = BuildMessage(packet, length, checksum);
    auto* access = AdlTable().Get<Adl::DdcBlockAccessGet>("ADL_Display_DDCBlockAccess_Get");
    if (message.empty() || !access) {
        return FALSE;
    }
    const AmdDisplayRecord& record = amd->Record();
    try {
        int receiveLength = 0;
        // A zero receive length and a null receive buffer make this a pure write; the reply is
        // fetched separately by ReadReply.
        const int status = access(record.adapterIndex, record.displayIndex, 0, 0, static_cast<int>(message.size()),
                                  reinterpret_cast<char*>(message.data()), &receiveLength, nullptr);
        if (status != ADL_OK) {
            if (checksum) {
                PrintLine("[CAti3Driver::SendCommand] DrvID= %d, DispIndex= %d, result= %d.\n", record.adapterIndex,
                          record.displayIndex, status);
            } else {
                SdkDebugLog("[CAMDDDCDriver::SendCommandNoCrc] DrvID= %d, DispIndex= %d, result= %d.\n",
                            record.adapterIndex, record.displayIndex, status);
            }
            return FALSE;
        }
        return TRUE;
    } catch (...) {
        SdkDebugLog(checksum ? "[CAMDDDCDriver::SendCommand] exception!!!\n" : "[CAMDDDCDriver::SendCommandNoCrc] exception!!!\n");
        return FALSE;
    }
}

BOOL CAMDDDCDriver::SendCommand(CDisplay* display, const BYTE* packet, DWORD length)
{
    return Send(display, packet, length, true);
}

BOOL CAMDDDCDriver::SendCommandNoCrc(CDisplay* display, const BYTE* packet, DWORD length)
{
    return Send(display, packet, length, false);
}

// On entry *length is the number of bytes wanted, on success the number kept. On failure neither
// it nor the buffer is changed.
BOOL CAMDDDCDriver::ReadReply(CDisplay* display, BYTE* buffer, DWORD* length)
{
    CObjectLock lock(*this);
    const CAMDDisplay* amd = AmdDisplayOf(display);
    auto* access = AdlTable().Get<Adl::DdcBlockAccessGet>("ADL_Display_DDCBlockAccess_Get");
    if (!amd || !buffer || !length || *length > kReceiveBufferSize || !access) {
        return FALSE;
    }
    const DWORD n = *length;
    const AmdDisplayRecord& record = amd->Record();
    // Gives the monitor time to prepare its reply before it is read.
    Wait(DdcTiming::kAmdReadWaitMs);
    try {
        std::vector<char> received(kReceiveBufferSize, 0);
        // Sending just the read address asks for the waiting reply.
        char request[] = {static_cast<char>(kReadAddress)};
        int receiveLength = static_cast<int>(n);
        const int status =
            access(record.adapterIndex, record.displayIndex, 0, 0, 1, request, &receiveLength, received.data());
        if (status != ADL_OK) {
            SdkDebugLog("[CAMDDDCDriver::GetData] DrvID= %d, DispIndex= %d, result= %d.\n", record.adapterIndex,
                        record.displayIndex, status);
            return FALSE;
        }
        // With the top bit set, the low seven bits count the bytes after the first two: 0x88 means
        // 8, so 10 are kept if at least 10 were asked for. Without that bit the full requested
        // length is kept.
        const BYTE lengthByte = n > 1 ? static_cast<BYTE>(received[1]) : 0;
        const DWORD replyLength = (lengthByte & 0x80) ? std::min<DWORD>(lengthByte & 0x7F, n) : n;
        // The length byte is the monitor's: the reply never runs past what was asked for.
        const DWORD kept = std::min<DWORD>(replyLength + 2, n);
        // Clears the whole requested range, so bytes past a short reply read as zero.
        std::memset(buffer, 0, n);
        std::memcpy(buffer, received.data(), kept);
        *length = kept;
        return TRUE;
    } catch (...) {
        SdkDebugLog("[CAMDDriver::GetData] exception!!!\n");
        return FALSE;
    }
}

// Drops the kept length; a caller sees a short reply only as trailing zeros.
BOOL CAMDDDCDriver::GetData(CDisplay* display, BYTE* buffer, DWORD length)
{
    DWORD read = length;
    return ReadReply(display, buffer, &read);
}

// Asks for the VCP version and accepts major versions 1 to 3, trying again after a failed send, a
// failed read or an unfitting reply. Failure leaves an earlier positive flag as it was.
BOOL CAMDDDCDriver::CheckDdcSupport(CDisplay* display)
{
    CAMDDisplay* amd = AmdDisplayOf(display);
    if (!amd) {
        return FALSE;
    }
    // Begins with the source address, so BuildMessage adds the destination and the checksum. 0x82
    // announces two bytes: the read request 0x01 and the code.
    static constexpr BYTE kVersionRequest[] = {0x51, 0x82, 0x01, Lumira::VcpCode::VcpVersion};
    for (int attempt = 0; attempt < DdcTiming::kAmdProbeTries; ++attempt) {
        if (!SendCommand(amd, kVersionRequest, sizeof kVersionRequest)) {
            continue;
        }
        Wait(DdcTiming::kAmdProbeReplyWaitMs);
        BYTE reply[10] = {};
        DWORD length = sizeof reply;
        // Byte 8 is the high byte of the current value, which holds the major version. The length
        // test makes sure it came from the monitor and not from the zero fill.
        if (ReadReply(amd, reply, &length) && length > 8 && reply[8] >= 1 && reply[8] <= 3) {
            amd->SetDdcSupported(TRUE);
            // The cache is optional: without it or a record for this display, the probe still
            // succeeds.
            if (const auto cache = GetDisplayCache()) {
                if (std::uint8_t* record = cache->Record(amd->GetDisplayIndex())) {
                    record[DisplayCache::kDdcFlag] = 1;
                }
            }
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CAMDDDCDriver::ReadHWI2C(CDisplay* display, BYTE* buffer, DWORD* size, int line)
{
    CObjectLock lock(*this);
    const CAMDDisplay* amd = AmdDisplayOf(display);
    const AdlFunctionTable adl = AdlTable();
    if (!amd || !buffer || !size) {
        return FALSE;
    }
    if (!adl.library) {
        SdkDebugLog("[CAti3Driver::ReadHWI2C] ATI2 ADL Library is not installed.\n");
        return FALSE;
    }
    const AmdDisplayRecord& record = amd->Record();
    SdkDebugLog("[CAti3Driver::ReadHWI2C] DrvID= %d, DispIndex= %d :\n", record.adapterIndex, record.displayIndex);
    SdkDebugHexDump(buffer, *size);
    auto* transfer = adl.Get<Adl::WriteAndReadI2CLargePayload>("ADL_Display_WriteAndReadI2CLargePayload");
    if (!transfer || *size > kMessageBufferSize) {
        return FALSE;
    }
    try {
        std::vector<BYTE> data(kMessageBufferSize, 0);
        data[0] = kReadAddress;
        ADLI2CLargePayload payload;
        payload.size = sizeof payload;
        payload.line = line;
        payload.address = kReadAddress;
        payload.offset = 0;
        payload.action = ADL_DL_I2C_ACTIONREAD;
        payload.speed = record.readSpeed;
        payload.flags = 0;
        // Carries the requested size in; after the call it is read as the number of bytes that
        // came.
        payload.dataSize = static_cast<int>(*size);
        payload.data = data.data();
        const int status = transfer(record.adapterIndex, &payload);
        if (status != ADL_OK) {
            SdkDebugLog("[CAti3Driver::ReadHWI2C] DrvID= %d, DispIndex= %d, result= %d.\n", record.adapterIndex,
                        record.displayIndex, status);
            return FALSE;
        }
        // The library's count is believed only as far as both buffers reach.
        const DWORD came = static_cast<DWORD>(std::clamp(payload.dataSize, 0, static_cast<int>(kMessageBufferSize)));
        // Copies the smaller count; bytes of the caller's buffer beyond it keep their content.
        std::memcpy(buffer, data.data(), std::min(came, *size));
        return TRUE;
    } catch (...) {
        SdkDebugLog("[CAti3Driver::ReadHWI2C] exception!!!\n");
        return FALSE;
    }
}

// With addAddressesAndChecksum the bytes are framed as in Send; otherwise they go out as given.
BOOL CAMDDDCDriver::WriteHWI2C(CDisplay* display, const BYTE* bytes, DWORD size, int line, bool addAddressesAndChecksum)
{
    CObjectLock lock(*this);
    const CAMDDisplay* amd = AmdDisplayOf(display);
    const AdlFunctionTable adl = AdlTable();
    if (!amd || !bytes) {
        return FALSE;
    }
    if (!adl.library) {
        SdkDebugLog("[CAti3Driver::WriteHWI2C] ATI2 ADL Library is not installed.\n");
        return FALSE;
    }
    const AmdDisplayRecord& record = amd->Record();
    SdkDebugLog("[CAti3Driver::WriteHWI2C] DrvID= %d, DispIndex= %d :\n", record.adapterIndex, record.displayIndex);
    SdkDebugHexDump(bytes, size);
    auto* transfer = adl.Get<Adl::WriteAndReadI2CLargePayload>("ADL_Display_WriteAndReadI2CLargePayload");
    if (!transfer || size > kMessageBufferSize) {
        return FALSE;
    }
    std::vector<BYTE> data;
    if (addAddressesAndChecksum) {
        data = BuildMessage(bytes, size, true);
        if (data.empty()) {
            return FALSE;
        }
        // The payload's address field already carries the destination, so it must not be sent
        // twice. The checksum was computed before this and still covers it: 51 82 01 DF goes out
        // as 51 82 01 DF 63.
        data.erase(data.begin()); // handed over behind the destination address
    } else {
        data.assign(bytes, bytes + size);
    }
    try {
        ADLI2CLargePayload payload;
        payload.size = sizeof payload;
        payload.line = line;
        payload.address = kDestination;
        payload.offset = 0;
        payload.action = ADL_DL_I2C_ACTIONWRITE;
        payload.speed = record.writeSpeed;
        payload.flags = 0;
        payload.dataSize = static_cast<int>(data.size());
        payload.data = data.data();
        const int status = transfer(record.adapterIndex, &payload);
        if (status != ADL_OK) {
            SdkDebugLog("[CAti3Driver::WriteHWI2C] DrvID= %d, DispIndex= %d, result= %d.\n", record.adapterIndex,
                        record.displayIndex, status);
            return FALSE;
        }
        return TRUE;
    } catch (...) {
        SdkDebugLog("[CAti3Driver::WriteHWI2C] exception!!!\n");
        return FALSE;
    }
}

// Uses the display index as the I2C line.
BOOL CAMDDDCDriver::ReadHWI2C(CDisplay* display, BYTE* buffer, DWORD length)
{
    const CAMDDisplay* amd = AmdDisplayOf(display);
    DWORD size = length;
    return amd ? ReadHWI2C(display, buffer, &size, amd->Record().displayIndex) : FALSE;
}

// Uses the display index as the line too, and has the framing added, so callers pass the bare
// command.
BOOL CAMDDDCDriver::WriteHWI2C(CDisplay* display, const BYTE* bytes, DWORD length)
{
    const CAMDDisplay* amd = AmdDisplayOf(display);
    return amd ? WriteHWI2C(display, bytes, length, amd->Record().displayIndex, true) : FALSE;
}
