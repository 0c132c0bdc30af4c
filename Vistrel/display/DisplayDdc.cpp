// The DDC/CI command layer of CDisplay: Set VCP, Get VCP with its reply
// checks and retries, the capability reader's send and receive, raw sends and
// receives. The waits are the protocol's time with the monitor.
#include "Vistrel/display/Display.h"

#include "Vistrel/core/features/VcpCodes.h"
#include "Vistrel/display/Caching.h"
#include "Vistrel/display/DdcTiming.h"
#include "Vistrel/display/DisplayCacheLayout.h"
#include "Vistrel/display/Driver.h"
#include "Vistrel/display/TraceLog.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using DdcTiming::Wait;

// Start of a Get VCP request in DDC/CI: source address, then 0x80 plus the two payload bytes that
// follow the length, then the opcode. Both users copy these three bytes and put the code at index
// 3, so a request is 4 bytes long.
constexpr BYTE kGetVcp[3] = {0x51, 0x82, 0x01};
constexpr std::size_t kGetVcpReplyLength = 10; // up to the current value's low byte

// These two codes go their own way: SetVCPFeature handles them without looking at the record's DDC
// flag, and getRange asks the monitor for them even when ddcSupported_ is 0.
bool IsPowerTableCode(DWORD code)
{
    return code == Lumira::VcpCode::PowerTablePointer || code == Lumira::VcpCode::PowerTableEntry;
}

// The display's cache record; null when its number is past the records.
const std::uint8_t* CacheRecord(DWORD number)
{
    const auto cache = GetDisplayCache();
    return cache ? cache->Record(number) : nullptr;
}

// A missing record counts as no DDC, so the result of CacheRecord can be passed in unchecked.
bool DdcUsable(const std::uint8_t* record) { return record && record[DisplayCache::kDdcFlag]; }

// Serves the trace lines alone; no port is handed to the driver from here.
DWORD PortOf(const std::uint8_t* record) { return record ? DisplayCache::ReadU32(record, DisplayCache::kPort) : 0; }

} // namespace

// FALSE means a missing driver or argument and nothing else, so SendVcpCommand and GetVCPPacked
// also carry on after an exchange the driver failed.
BOOL CDisplay::WriteData(const BYTE* bytes, DWORD* length)
{
    if (!driver_ || !bytes || !length) {
        return FALSE;
    }
    // Success whatever the driver answered: getRange's reply checks find a failed exchange.
    static_cast<void>(driver_->SendCommand(this, bytes, *length));
    return TRUE;
}

BOOL CDisplay::ReadData(BYTE* buffer, DWORD* length)
{
    if (!driver_ || !buffer || !length || *length == 0) {
        return FALSE;
    }
    static_cast<void>(GetData(buffer, *length)); // as in WriteData
    return TRUE;
}

// Fills the caller's packet before deciding whether to send it, so packet and length are set on
// each path past the argument check. The incoming length is not read: the packet must have room
// for 6 bytes.
BOOL CDisplay::SetVCPFeature(DWORD code, DWORD value, BYTE* packet, DWORD* length)
{
    if (!driver_ || !packet || !length) {
        return FALSE;
    }
    // The value travels high byte first: code 0x10 with value 300 (0x012C) gives 51 84 03 10 01
    // 2C. Bits of the code above the low byte are dropped.
    const BYTE request[6] = {0x51, 0x84, 0x03, static_cast<BYTE>(code), static_cast<BYTE>(value >> 8),
                             static_cast<BYTE>(value & 0xFF)};
    std::memcpy(packet, request, sizeof request);
    *length = sizeof request;
    const std::uint8_t* record = CacheRecord(displayIndex_);
    if (IsPowerTableCode(code)) {
        // The zeroed array and strnlen keep the string within 100 bytes even if the text comes
        // back without a terminator.
        char model[100] = {};
        DWORD modelLength = sizeof model;
        GetDisplayInfo(118, model, &modelLength);
        const std::string modelId(model, strnlen(model, sizeof model));
        const bool listsBoth = CapsIsCapSupported(Lumira::VcpCode::PowerTableEntry) &&
                               CapsIsCapSupported(Lumira::VcpCode::PowerTablePointer);
        // rfind from position 0 is a prefix test. Only models starting with NRV whose capabilities
        // lack at least one of the two codes are emulated in the registry; the others fall through
        // to the driver.
        if (modelId.rfind("NRV", 0) == 0 && !listsBoth) {
            EmulatePowerTableCode(code, value, modelId);
            return TRUE;
        }
    } else if (!DdcUsable(record)) {
        // Success although nothing was sent, so the result alone does not tell the caller that the
        // monitor took the value.
        return TRUE;
    }
    TraceDetail(5, "DisplayNumber is:%d\n", static_cast<int>(displayIndex_));
    TraceDetail(5, "Send Data Port:0x%x\n", PortOf(record));
    return driver_->SendCommand(this, packet, *length);
}

BOOL CDisplay::SendVcpCommand(const BYTE* bytes, DWORD* length)
{
    const std::uint8_t* record = CacheRecord(displayIndex_);
    if (!driver_ || !record || !record[DisplayCache::kEnumerated] || !bytes || !length) {
        return FALSE;
    }
    // The pause comes before the DDC flag is tested, so a display without DDC costs the caller
    // this time as well.
    Wait(DdcTiming::kStepsBeforeCommand * ddcRetryStepMs_);
    if (!DdcUsable(record)) {
        return FALSE;
    }
    TraceDetail(0, "Sending Command: %d, Port: 0x%x\n", 2236440, PortOf(record));
    TraceDetailHexDump(*length, bytes);
    return WriteData(bytes, length) ? TRUE : FALSE;
}

// TRUE says that the read ran, not that the bytes form a valid reply. Without usable DDC it also
// returns TRUE and leaves the buffer as the caller filled it, so the caller should clear the
// buffer first.
BOOL CDisplay::GetVCPReply(BYTE* buffer, DWORD* length)
{
    if (!length) {
        return FALSE;
    }
    const DWORD requested = *length;
    if (!driver_ || !buffer) {
        return FALSE;
    }
    TraceMain(5, "Entering GetVCPReply\n");
    const std::uint8_t* record = CacheRecord(displayIndex_);
    if (!DdcUsable(record)) {
        TraceMain(5, "Leaving GetVCPReply\n");
        return TRUE;
    }
    TraceDetail(0, "Get Data Port:0x%x\n", PortOf(record));
    TraceDetail(0, "Received Data\n");
    Wait(DdcTiming::kYieldMs);
    for (int attempt = 0; attempt < DdcTiming::kReplyReads; ++attempt) {
        *length = requested;
        if (ReadData(buffer, length)) {
            TraceDetailHexDump(requested, buffer);
            TraceMain(5, "Leaving GetVCPReply\n");
            return TRUE;
        }
        TraceMain(5, "Leaving GetVCPReply with Error\n");
    }
    return FALSE;
}

// Unlike GetVCPReply, this asks the driver directly and heeds its answer, so a failed read is
// tried again and finally reported. The record's DDC flag plays no part.
BOOL CDisplay::ReceiveData(BYTE* buffer, DWORD* length)
{
    if (!length) {
        return FALSE;
    }
    const DWORD requested = *length;
    if (!driver_ || !buffer) {
        return FALSE;
    }
    TraceDetail(0, "Get Data Port:0x%x\n", PortOf(CacheRecord(displayIndex_)));
    TraceDetail(0, "Received Data\n");
    Wait(DdcTiming::kYieldMs);
    for (int attempt = 0; attempt < DdcTiming::kReplyReads; ++attempt) {
        *length = requested;
        // The driver fills a copy, so a failed attempt leaves the caller's buffer untouched and
        // the next one starts from the same bytes.
        std::vector<BYTE> bytes(buffer, buffer + requested);
        if (driver_->GetData(this, bytes.data(), requested)) {
            std::memcpy(buffer, bytes.data(), std::min<std::size_t>(bytes.size(), requested));
            TraceDetailHexDump(requested, buffer);
            return TRUE;
        }
        TraceMain(5, "Leaving recv with Error\n");
    }
    return FALSE;
}

BOOL CDisplay::SendData(const BYTE* bytes, DWORD* length)
{
    if (!length || *length == 0 || !bytes || !driver_) {
        return FALSE;
    }
    // The driver's own answer goes back to the caller, unlike in WriteData; the trace is written
    // whether or not the send succeeded.
    const BOOL sent = driver_->SendCommand(this, bytes, *length);
    TraceDetail(0, "Send Data Port:0x%x\n", PortOf(CacheRecord(displayIndex_)));
    TraceDetailHexDump(*length, bytes);
    return sent;
}

// Sends one Get VCP request, then reads until a well-formed reply arrives or the reads run out.
// Retries repeat the read, not the request.
BOOL CDisplay::getRange(DWORD code, DWORD* type, DWORD* maximum, DWORD* current, BYTE* request, DWORD* requestLength,
                        BYTE* reply, DWORD* replyLength)
{
    if (!driver_) {
        return FALSE;
    }
    TraceMain(5, "Function getRange, Command 0x%x\n", code);
    if (!type || !maximum || !current || code > 255 || !request || !requestLength || *requestLength < 4 || !reply ||
        !replyLength) {
        TraceMain(0, "Leaving getRange with Err Bad args\n");
        return FALSE;
    }
    std::memcpy(request, kGetVcp, sizeof kGetVcp);
    request[3] = static_cast<BYTE>(code);
    *requestLength = 4;
    const std::uint8_t* record = CacheRecord(displayIndex_);
    TraceMain(5, "Using PortNo: 0x%x Command: 0x%x\n", PortOf(record), code);
    // Reply bytes past what the caller's buffer holds read as 0.
    const DWORD room = *replyLength;
    const auto byteAt = [&](std::size_t i) -> DWORD { return i < room ? reply[i] : 0; };
    // No traffic for a display without DDC: the call succeeds with type 0xFF as the mark, and
    // maximum and current come from whatever the reply buffer already held. Through
    // GetVCPFeatureOnce, which zeroes it, both are 0.
    if (!IsPowerTableCode(code) && ddcSupported_ == 0) {
        if (room > 5) {
            reply[5] = 0xFF;
        }
        *type = 0xFF;
        *maximum = (byteAt(6) << 8) | byteAt(7);
        *current = (byteAt(8) << 8) | byteAt(9);
        return TRUE;
    }
    DWORD written = 4;
    if (!WriteData(request, &written)) {
        TraceMain(0, "SENDCOMMAND failed\n");
        TraceMain(5, "Leaving getRange with Error\n");
        return FALSE;
    }
    // Together with the wait inside the loop, the first read comes two waits after the request.
    // With a wait of 40 and a step of 10, the second read follows after 50 more and the third, if
    // reached, after 60.
    Wait(ddcWaitMs_);
    bool ok = false;
    for (int attempt = 0; attempt < DdcTiming::kGetVcpReads; ++attempt) {
        Wait(ddcWaitMs_);
        // Without the clearing, bytes of an earlier attempt could pass the checks below when the
        // driver delivers nothing.
        std::memset(reply, 0, room);
        if (room > 3) {
            reply[3] = static_cast<BYTE>(code);
        }
        if (attempt > 0) {
            Wait(attempt * ddcRetryStepMs_);
        }
        DWORD read = room;
        if (!ReadData(reply, &read)) {
            TraceMain(0, IsPowerTableCode(code) ? "deviceIOControl GETDATA failed\n" : "GETDATA failed\n");
            break;
        }
        // Only what was received counts; a short reply is no reply.
        const std::size_t received = std::min<std::size_t>(read, room);
        // The low seven bits of byte 1 are the payload length, so 0x88 passes as 8, and byte 4
        // must echo the code. In a good reply, bytes 6 to 9 of 00 64 00 32 mean maximum 100 and
        // current 50.
        const bool good = received >= kGetVcpReplyLength && !(reply[0] == 0x6F && reply[1] == 0xFF) &&
                          (reply[1] & 0x7F) == 8 && reply[4] == code && !(reply[0] == 0x6E && reply[1] == 0x80);
        TraceDetail(5, "Get Range Command 0x%X : Port 0x%x;\n", code, PortOf(record));
        // A well-formed reply ends the loop even when its result byte reports an error; ok then
        // stays false.
        if (good) {
            ok = reply[3] == 0;
            break;
        }
    }
    // Only this failure zeroes the three outputs; the earlier FALSE returns leave them as they
    // were.
    if (!ok) {
        *type = *maximum = *current = 0;
        return FALSE;
    }
    *type = reply[5];
    *maximum = (reply[6] << 8) | reply[7];
    *current = (reply[8] << 8) | reply[9];
    return TRUE;
}

BOOL CDisplay::GetVCPFeature(DWORD code, DWORD* type, DWORD* maximum, DWORD* current)
{
    return GetVCPFeatureOnce(code, type, maximum, current);
}

// Tells getRange of 12 reply bytes, enough for the 10 it needs; the arrays themselves are larger.
BOOL CDisplay::GetVCPFeatureOnce(DWORD code, DWORD* type, DWORD* maximum, DWORD* current)
{
    BYTE request[300] = {};
    BYTE reply[300] = {};
    DWORD requestLength = 10;
    DWORD replyLength = 12;
    return getRange(code, type, maximum, current, request, &requestLength, reply, &replyLength);
}

// Packs the maximum into the high 16 bits and the current value into the low 16: 100 and 50 give
// 0x00640032. A result of 0 also stands for failure.
DWORD CDisplay::GetVCPPacked(BYTE code)
{
    // Kept across attempts: once a request has gone out, later attempts may read even if they
    // could not send again.
    bool requested = false;
    for (int attempt = 0; attempt < DdcTiming::kPackedTries; ++attempt) {
        if (attempt > 0) {
            Wait(DdcTiming::kStepsBeforeCommand * ddcRetryStepMs_);
        }
        BYTE buffer[256] = {};
        std::memcpy(buffer, kGetVcp, sizeof kGetVcp);
        buffer[3] = code;
        const std::uint8_t* record = CacheRecord(displayIndex_);
        if (DdcUsable(record)) {
            TraceDetail(0, "Get VCP Control:0x%x Port No:0x%x\n", code, PortOf(record));
            TraceDetailHexDump(4, buffer);
            DWORD length = 4;
            if (WriteData(buffer, &length)) {
                Wait(DdcTiming::kPackedReplyWaitMs);
                requested = true;
            }
        }
        if (requested) {
            DWORD length = 20;
            if (GetVCPReply(buffer, &length)) {
                return (static_cast<DWORD>(buffer[6]) << 24) | (static_cast<DWORD>(buffer[7]) << 16) |
                       (static_cast<DWORD>(buffer[8]) << 8) | buffer[9];
            }
        }
    }
    return 0;
}

// Only a positive answer is remembered; after a 0 the driver is asked again on the next call.
BOOL CDisplay::IsDdcSupported()
{
    if (ddcSupported_) {
        return ddcSupported_;
    }
    if (!driver_) {
        return FALSE;
    }
    ddcSupported_ = driver_->CheckDdcSupport(this);
    return ddcSupported_;
}

// Asks the driver on each call and does not store the answer in ddcSupported_.
BOOL CDisplay::IsDdcSupportedByMonitorApi() { return driver_ && driver_->VistaIsDDCSupported(this) ? TRUE : FALSE; }
