/*
 * Carries DDC/CI traffic to a monitor through the vendor interface by two routes: raw I2C blocks
 * built here, or the library's MCCS handle calls, with packets translated into calls and replies
 * put together from the values read. CheckDdcSupport tries the raw route first and sets
 * ddcVerified_ when the second one answers; SendCommand and GetData pick their route from that
 * flag. MCCS handles are kept by display number in a table shared through a file mapping, or
 * opened and closed around each use when there is no mapping. Methods call one another while
 * holding the object lock, so it has to be re-entrant.
 */
#include "Vistrel/display/intel_cui/IntelDDCDriver.h"

#include "Platform/core/ConsoleOutput.h"
#include "Platform/core/LastError.h"
#include "Platform/vendor/cui/CuiBlocks.h"
#include "Vistrel/core/features/VcpCodes.h"
#include "Vistrel/display/Caching.h"
#include "Vistrel/display/DdcTiming.h"
#include "Vistrel/display/Display.h"
#include "Vistrel/display/DisplayCacheLayout.h"
#include "Vistrel/display/RuntimeStrings.h"
#include "Vistrel/display/SdkDebugLog.h"
#include "Vistrel/display/intel_cui/CuiCall.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

namespace Cui = Platform::Cui;

namespace {

constexpr BYTE kHostAddress = 0x51;
constexpr BYTE kWriteAddress = 0x6E;
constexpr BYTE kGetVcp = 0x01;
constexpr BYTE kCapabilitiesRequest = 0xF3;
constexpr BYTE kCapabilitiesReply = 0xE3;
// Length of the reply GetDataMccs puts together; it ends with the current value and has no
// checksum byte.
constexpr DWORD kSyntheticReply = 10;

using DdcTiming::Wait;

// Codes 0xAC and 0xC8 are read and written as operation type 3.
DWORD OperationTypeOf(DWORD code)
{
    return code == Lumira::VcpCode::HorizontalFrequency || code == Lumira::VcpCode::ControllerType ? 3 : 2;
}

// Slot 0 of the table counts its users. The table may be mapped by others at the same time, so the
// count is changed atomically.
std::atomic_ref<DWORD> Users(DWORD* table) { return std::atomic_ref<DWORD>(table[0]); }

// Tells GenerateCapString that a code list is suspect and worth asking for again; insert reports
// false for a value already in the set.
bool HasRepeats(const std::vector<DWORD>& codes)
{
    std::set<DWORD> seen;
    for (DWORD code : codes) {
        if (!seen.insert(code).second) {
            return true;
        }
    }
    return false;
}

} // namespace

CIntelDDCDriver::CIntelDDCDriver() : CIntelEnumDriver("INTEL DDC API") { CreateGlobalCache(); }

CIntelDDCDriver::~CIntelDDCDriver() { CloseGlobalCache(); }

// Leaves mccsCache_ pointing at usable memory on every path: the mapped view, or the driver's own
// array when the mapping or its view fails.
void CIntelDDCDriver::CreateGlobalCache()
{
    mccsMapping_ = Platform::FileMapping::Open(kMccsCacheName);
    if (!mccsMapping_) {
        SdkDebugLog("[CIntelDriver::CreateGlobalCache] Could not create file mapping object (%d).\n",
                    static_cast<int>(Platform::GetLastError()));
        // The user count is not raised for the private array. OpenMccs and CloseMccs test that
        // count, so with a count of zero handles are not kept but closed after each use.
        mccsCache_ = mccsFallback_.data();
        return;
    }
    mccsView_ = mccsMapping_->Map(Platform::ViewAccess::ReadWrite, 0, kMccsCacheEntries * sizeof(DWORD));
    if (!mccsView_) {
        SdkDebugLog("[CIntelDriver::CreateGlobalCache] Could not map view of file (%d).\n",
                    static_cast<int>(Platform::GetLastError()));
        // Without a view the mapping has no use, and dropping it keeps the pair consistent: both
        // are set, or neither is.
        mccsMapping_.reset();
        mccsCache_ = mccsFallback_.data();
        return;
    }
    mccsCache_ = reinterpret_cast<DWORD*>(mccsView_.Bytes());
    // fetch_add returns the count before the increment, so 0 means this is the first user of the
    // table.
    if (Users(mccsCache_).fetch_add(1) == 0) {
        SdkDebugLog("[CIntelDriver::CreateGlobalCache] lock Intel MCCS handle.\n");
    }
}

// Needs a CreateGlobalCache before it, because it reads mccsCache_ without a null test and leaves
// it null. The order matters: handles are closed while the interface pointer is still held, and
// the view is unmapped after the last access to the table.
void CIntelDDCDriver::CloseGlobalCache()
{
    // Decided up front, because mccsCache_ is the one sign of which memory is in use and it is
    // cleared further down.
    const bool shared = mccsCache_ != mccsFallback_.data();
    if (shared) {
        Users(mccsCache_).fetch_sub(1);
    }
    SdkDebugLog("[CIntelDriver::CloseGlobalCache] unlock Intel MCCS handle.\n");
    if (git_ && gitCookie_ != 0) {
        // This thread's own pointer, for the last closes.
        void* fetched = nullptr;
        // The global interface table hands out a pointer valid for the calling thread, which may
        // differ from the one that stored cui_. On failure cui_ ends up null, and CloseMccs then
        // makes no library call.
        if (FAILED(git_->GetInterfaceFromGlobal(gitCookie_, Cui::ICUIExternal8::IID, &fetched)) || !fetched) {
            SdkDebugLog("[CIntelDriver::SetInterface] Failed to initialize Intel interface pointer\n");
            fetched = nullptr;
        }
        if (cui_) {
            cui_->Release();
        }
        cui_ = static_cast<Cui::ICUIExternal8*>(fetched);
    }
    // Display n has its handle in slot n + 1, since slot 0 is the user count; the bound n + 1 <
    // kMccsCacheEntries keeps the last access inside the table.
    for (DWORD n = 0; n + 1 < kMccsCacheEntries; ++n) {
        if (mccsCache_[n + 1] != 0) {
            CloseMccs(n, mccsCache_[n + 1], true);
            mccsCache_[n + 1] = 0;
        }
    }
    if (cui_) {
        cui_->Release();
        cui_ = nullptr;
    }
    if (shared) {
        // The view goes before the mapping it was made from, and mccsCache_ must not be read after
        // this point.
        mccsView_.Unmap();
        mccsMapping_.reset();
    } else {
        mccsFallback_[0] = 0;
    }
    mccsCache_ = nullptr;
    if (git_ && gitCookie_ != 0) {
        // The cookie is revoked last, after the fetch above has used it, and zeroed so that it is
        // not revoked twice.
        git_->RevokeInterfaceFromGlobal(gitCookie_);
        gitCookie_ = 0;
    }
}

// Gives 0 both when there is no table and when the private array is in use, as its count is not
// raised.
DWORD CIntelDDCDriver::MccsUsers() const { return mccsCache_ ? mccsCache_[0] : 0; }

// Returns the handle kept for the display, or opens a new one for its monitor ID. Pair a success
// with CloseMccs(..., false), which decides by the same table whether the handle really gets
// closed.
BOOL CIntelDDCDriver::OpenMccs(DWORD displayNumber, DWORD* handle)
{
    DWORD* entry = MccsEntry(displayNumber);
    if (entry && *entry != 0) {
        *handle = *entry;
        SdkDebugLog("[IntelDDCDriver::OpenMccs] return cached mccs handle: %d\n", static_cast<int>(*handle));
        return TRUE;
    }
    DWORD monitorId = 0;
    if (!MonitorIdOf(displayNumber, &monitorId)) {
        SdkDebugLog("[IntelDDCDriver::OpenMccs] Invalid Monitor ID(%s): %X\n", "invalid vector subscript",
                    static_cast<unsigned>(displayNumber));
        return FALSE;
    }
    if (!cui_) {
        return FALSE;
    }
    // Both start values stand for failure, so a call that throws before filling them is still
    // reported as one.
    DWORD error = 0;
    HRESULT result = E_FAIL;
    try {
        result = CuiCheck(cui_->OpenMccsHandle(monitorId, handle, &error), cui_, 13);
    } catch (...) {
        result = E_FAIL;
    }
    // CuiCheck lets non-negative results through, so a success code other than S_OK arrives here
    // and is treated as a failure too.
    if (result != S_OK) {
        SdkDebugLog("[IntelDDCDriver::OpenMccs] Fail to open MCCS, Error Code: %d.\n", static_cast<int>(error));
        return FALSE;
    }
    // Kept only while the table has users; this is the same condition under which CloseMccs leaves
    // a handle open.
    if (entry && mccsCache_[0] > 0) {
        *entry = *handle;
    }
    return TRUE;
}

// FALSE does not always mean an error: it is also the answer when the handle was left open in the
// table, so the callers here ignore the result. With forced set, the handle is closed whatever the
// user count.
BOOL CIntelDDCDriver::CloseMccs(DWORD displayNumber, DWORD handle, bool forced)
{
    DWORD* entry = MccsEntry(displayNumber);
    // A handle the shared table keeps stays open; one it cannot keep is closed.
    if (entry && mccsCache_[0] > 0 && !forced) {
        return FALSE;
    }
    // The slot is emptied before the library call, so a failing close cannot leave a dead handle
    // for OpenMccs to return.
    if (entry) {
        *entry = 0;
    }
    if (!cui_) {
        return FALSE;
    }
    try {
        return CuiCheck(cui_->CloseMccsHandle(handle), cui_, 14) == S_OK;
    } catch (...) {
        SdkDebugLog("[IntelDDCDriver::CloseMccs] Fail to close MCCS handle (%d).\n", static_cast<int>(handle));
        return FALSE;
    }
}

// Checks the packet for both routes; SendCommandMccs reads it without a null test of its own and
// relies on this.
BOOL CIntelDDCDriver::SendCommand(CDisplay* display, const BYTE* packet, DWORD length)
{
    CObjectLock lock(*this);
    if (!packet || length > kPacketArea) {
        return FALSE;
    }
    return ddcVerified_ == 1 ? SendCommandMccs(display, packet, length) : SendCommandRaw(display, packet, length);
}

// Wraps the packet in a vendor I2C write block and appends the DDC checksum itself. The packet may
// start with the host address or leave it out.
BOOL CIntelDDCDriver::SendCommandRaw(CDisplay* display, const BYTE* packet, DWORD length)
{
    if (!cui_) {
        SdkDebugLog("[IntelDDCDriver::SendCommandRaw] SendCommandRaw is not supported.\n");
        return FALSE;
    }
    CuiDisplayRecord record;
    if (!packet || length > kPacketArea || !RecordOf(display, &record)) {
        return FALSE;
    }
    std::vector<BYTE> payload(packet, packet + length);
    // The host address travels in its own field of the block and is already part of the checksum
    // seed, so leaving it in the payload would count it twice.
    if (!payload.empty() && payload.front() == kHostAddress) {
        payload.erase(payload.begin());
    }
    // The extra byte is the checksum, which is stored right behind the payload.
    if (payload.size() + 1 > kTransferData) {
        return FALSE;
    }
    // The checksum is the XOR of both addresses and the payload. For payload 82 01 10 it starts at
    // 6E ^ 51 = 3F and goes through BD and BC to AC.
    BYTE checksum = kWriteAddress ^ kHostAddress;
    for (BYTE b : payload) {
        checksum ^= b;
    }
    std::array<BYTE, Cui::I2CBlock::kSize> block{};
    Cui::PutU32(block.data(), Cui::I2CBlock::kMonitorId, record.MonitorId());
    Cui::PutU32(block.data(), Cui::I2CBlock::kOperation, Cui::I2CBlock::kWrite);
    // The length covers the payload alone, not the checksum behind it.
    Cui::PutU32(block.data(), Cui::I2CBlock::kLength, static_cast<DWORD>(payload.size()));
    Cui::PutU32(block.data(), Cui::I2CBlock::kAddress, kWriteAddress);
    Cui::PutU32(block.data(), Cui::I2CBlock::kSecondAddress, kHostAddress);
    Cui::PutU32(block.data(), Cui::I2CBlock::kOne, 1);
    block[Cui::I2CBlock::kFlag] = 2;
    std::copy(payload.begin(), payload.end(), block.begin() + Cui::I2CBlock::kData);
    block[Cui::I2CBlock::kData + payload.size()] = checksum;
    DWORD error = 0;
    try {
        return CuiCheck(cui_->SetDeviceData(&Cui::Kind::I2C, Cui::I2CBlock::kSize, block.data(), &error), cui_, 44) ==
               S_OK;
    } catch (...) {
        SdkDebugLog("[IntelDDCDriver::SendCommandRaw] SendCommandRaw failed with error %d.\n", static_cast<int>(error));
        return FALSE;
    }
}

// Sends the bytes as given, without a checksum. Here packet[0] is the device address rather than
// data, so a packet of 5 bytes transfers 4.
BOOL CIntelDDCDriver::SendCommandNoCrc(CDisplay* display, const BYTE* packet, DWORD length)
{
    CObjectLock lock(*this);
    if (!cui_) {
        SdkDebugLog("[IntelDriver::SendCommandNoCrc] SendCommandNoCrc is not supported.\n");
        return FALSE;
    }
    CuiDisplayRecord record;
    // The test for zero must come before length - 1, which would wrap to a huge value in an
    // unsigned type.
    if (!packet || length == 0 || length > kPacketArea || length - 1 > kTransferData || !RecordOf(display, &record)) {
        return FALSE;
    }
    std::array<BYTE, Cui::I2CBlock::kSize> block{};
    Cui::PutU32(block.data(), Cui::I2CBlock::kMonitorId, record.MonitorId());
    Cui::PutU32(block.data(), Cui::I2CBlock::kOperation, Cui::I2CBlock::kWrite);
    Cui::PutU32(block.data(), Cui::I2CBlock::kLength, length - 1);
    Cui::PutU32(block.data(), Cui::I2CBlock::kAddress, packet[0]);
    Cui::PutU32(block.data(), Cui::I2CBlock::kOne, 1);
    block[Cui::I2CBlock::kFlag] = 1;
    std::copy(packet + 1, packet + length, block.begin() + Cui::I2CBlock::kData);
    DWORD error = 0;
    try {
        return CuiCheck(cui_->SetDeviceData(&Cui::Kind::I2C, Cui::I2CBlock::kSize, block.data(), &error), cui_, 44) ==
               S_OK;
    } catch (...) {
        SdkDebugLog("[IntelDDCDriver::SendCommandNoCrc] SendCommandNoCrc failed with error %d.\n",
                    static_cast<int>(error));
        return FALSE;
    }
}

// The buffer works in both directions: the caller puts the address in buffer[0], or the reply code
// and VCP code in buffer[2] and buffer[3] for the MCCS route, and the reply overwrites it from the
// start.
BOOL CIntelDDCDriver::GetData(CDisplay* display, BYTE* buffer, DWORD length)
{
    CObjectLock lock(*this);
    if (ddcVerified_ == 1) {
        return GetDataMccs(display, buffer, length);
    }
    if (!cui_) {
        Platform::ConsolePrintf("[IntelDDCDriver::GetData] GetData is not supported.\n");
        return FALSE;
    }
    CuiDisplayRecord record;
    if (!buffer || length == 0 || length > kTransferData || !RecordOf(display, &record)) {
        return FALSE;
    }
    std::array<BYTE, Cui::I2CBlock::kSize> block{};
    Cui::PutU32(block.data(), Cui::I2CBlock::kMonitorId, record.MonitorId());
    Cui::PutU32(block.data(), Cui::I2CBlock::kOperation, Cui::I2CBlock::kRead);
    Cui::PutU32(block.data(), Cui::I2CBlock::kLength, length);
    // Must be read before the reply is copied, because the copy replaces this byte.
    Cui::PutU32(block.data(), Cui::I2CBlock::kAddress, buffer[0]);
    Cui::PutU32(block.data(), Cui::I2CBlock::kOne, 1);
    block[Cui::I2CBlock::kFlag] = 2;
    DWORD error = 0;
    HRESULT result = E_FAIL;
    try {
        result = CuiCheck(cui_->GetDeviceData(&Cui::Kind::I2C, Cui::I2CBlock::kSize, block.data(), &error), cui_, 43);
    } catch (...) {
        SdkDebugLog("[IntelDDCDriver::GetData] GetData Failed with error %d.\n", static_cast<int>(error));
        return FALSE;
    }
    // The delivered length comes from the library: never past the caller's buffer or the block.
    const DWORD delivered = std::min<DWORD>(Cui::GetU32(block.data(), Cui::I2CBlock::kLength), length);
    std::memcpy(buffer, block.data() + Cui::I2CBlock::kData, delivered);
    // A success code other than S_OK still fills the buffer but returns FALSE, so callers should
    // go by the result and not by the contents.
    return result == S_OK;
}

// Insists on both output pointers, unlike the longer overload, which accepts null for values the
// caller does not want.
BOOL CIntelDDCDriver::GetRange(CDisplay* display, BYTE code, DWORD* current, DWORD* maximum)
{
    DWORD type = 0;
    return current && maximum ? GetRange(display, static_cast<DWORD>(code), &type, current, maximum) : FALSE;
}

// Reads maximum, type and current value through one MCCS handle, and succeeds only if all three
// calls do.
BOOL CIntelDDCDriver::GetRange(CDisplay* display, DWORD code, DWORD* type, DWORD* current, DWORD* maximum)
{
    CObjectLock lock(*this);
    DWORD readType = 0, readCurrent = 0, readMaximum = 0;
    // Every exit after the lock goes through here, so non-null outputs are written on failure too:
    // zero, or whatever was read before the failing call.
    auto deliver = [&](BOOL result) {
        if (type) {
            *type = readType;
        }
        if (current) {
            *current = readCurrent;
        }
        if (maximum) {
            *maximum = readMaximum;
        }
        return result;
    };
    if (!cui_) {
        SdkDebugLog("[IntelDDCDriver::GetRange] MCCS is not supported.\n");
        return deliver(FALSE);
    }
    CuiDisplayRecord record;
    DWORD handle = 0;
    if (!RecordOf(display, &record) || !OpenMccs(record.DisplayNumber(), &handle)) {
        return deliver(FALSE);
    }
    const DWORD operation = OperationTypeOf(code);
    DWORD error = 0;
    try {
        CuiCheck(cui_->GetVcpMaximum(handle, code, operation, &readMaximum, &error), cui_, 15);
        CuiCheck(cui_->GetVcpType(handle, code, operation, &readType, &error), cui_, 16);
        CuiCheck(cui_->GetVcpCurrent(handle, code, operation, &readCurrent, &error), cui_, 17);
    } catch (...) {
        SdkDebugLog("[CIntelDDCDriver::GetRange] failed to access Intel API. Error code: 0x%04X.\n", error);
        // The exception has skipped the normal close below, so the handle is given back here as
        // well.
        CloseMccs(record.DisplayNumber(), handle, false);
        return deliver(FALSE);
    }
    CloseMccs(record.DisplayNumber(), handle, false);
    return deliver(TRUE);
}

// Writes one VCP value through an MCCS handle. The value is passed on without a check against the
// maximum GetRange reports.
BOOL CIntelDDCDriver::SendVCPCommand(CDisplay* display, DWORD code, DWORD value)
{
    if (!cui_) {
        SdkDebugLog("[IntelDDCDriver::SendVCPCommand] MCCS is not supported.\n");
        return FALSE;
    }
    CObjectLock lock(*this);
    CuiDisplayRecord record;
    DWORD handle = 0;
    if (!RecordOf(display, &record) || !OpenMccs(record.DisplayNumber(), &handle)) {
        return FALSE;
    }
    DWORD error = 0;
    try {
        CuiCheck(cui_->SetVcpValue(handle, code, OperationTypeOf(code), value, &error), cui_, 18);
    } catch (...) {
        SdkDebugLog("[CIntelDDCDriver::SendVCPCommand] failed to access Intel API. Error code: 0x%04X.\n", error);
        CloseMccs(record.DisplayNumber(), handle, false);
        return FALSE;
    }
    CloseMccs(record.DisplayNumber(), handle, false);
    return TRUE;
}

// Translates a DDC packet into library calls: byte 2 is the opcode, byte 3 the VCP code, and bytes
// 4 and 5 the value to set, high byte first.
BOOL CIntelDDCDriver::SendCommandMccs(CDisplay* display, const BYTE* packet, DWORD length)
{
    if (length > kMccsPacket) {
        return FALSE;
    }
    // Such a packet has no byte 3 to read; it counts as sent although nothing goes out.
    if (length <= 3) {
        return TRUE;
    }
    const BYTE opcode = packet[2];
    const BYTE code = packet[3];
    if (opcode == kGetVcp) {
        DWORD type = 0, current = 0, maximum = 0;
        CuiDisplayRecord record;
        if (!RecordOf(display, &record)) {
            return FALSE;
        }
        // The library gives the answer at once, while a DDC caller expects to collect it with a
        // later read, so it is stored for GetDataMccs.
        const BOOL read = GetRange(display, static_cast<DWORD>(code), &type, &current, &maximum);
        if (read) {
            // The key puts the display number above the code byte: display 2 with code 0x10 gives
            // 0x20010. A newer request for the same pair replaces the older answer.
            vcpReplyCache_[record.DisplayNumber() << 16 | code] = VcpReply{maximum, type, current};
        }
        return read;
    }
    if (opcode == kCapabilitiesRequest) {
        SdkDebugLog("[CIntelDriver::SendCommand] Capability string is only supported through high level API.\n");
        return FALSE;
    }
    // A set request without both value bytes has nothing to send.
    if (length < 6) {
        return FALSE;
    }
    // Value bytes 01 2C become 1 * 256 + 44 = 300.
    return SendVCPCommand(display, code, packet[4] * 256u + packet[5]);
}

// Answers a read with a reply in DDC form, taken from the value stored by SendCommandMccs or, if
// there is none, from a fresh GetRange. The caller names the wanted code in buffer[3].
BOOL CIntelDDCDriver::GetDataMccs(CDisplay* display, BYTE* buffer, DWORD length)
{
    CuiDisplayRecord record;
    // At least 10 bytes are needed for the whole reply; the length test also covers the reads of
    // buffer[2] and buffer[3] below.
    if (!buffer || length < kSyntheticReply || length > kMccsPacket || !RecordOf(display, &record)) {
        return FALSE;
    }
    if (buffer[2] == kCapabilitiesReply) {
        SdkDebugLog("[CIntelDriver::GetData] Capability string is only supported through high level API.\n");
        return FALSE;
    }
    const BYTE code = buffer[3];
    VcpReply reply;
    const auto cached = vcpReplyCache_.find(record.DisplayNumber() << 16 | code);
    if (cached != vcpReplyCache_.end()) {
        reply = cached->second;
        // A stored answer serves one read only, so a later read without a new request gets the
        // current value instead of an old one.
        vcpReplyCache_.erase(cached);
    } else if (!GetRange(display, static_cast<DWORD>(code), &reply.type, &reply.current, &reply.maximum)) {
        return FALSE;
    }
    // 0x88 is 0x80 plus the 8 bytes that follow it. Maximum 100 and current 50 end the reply as 00
    // 64 00 32; only the low 16 bits of each value fit.
    const BYTE answer[kSyntheticReply] = {0x6E,
                                          0x88,
                                          0x02,
                                          0x00,
                                          code,
                                          static_cast<BYTE>(reply.type),
                                          static_cast<BYTE>(reply.maximum >> 8),
                                          static_cast<BYTE>(reply.maximum),
                                          static_cast<BYTE>(reply.current >> 8),
                                          static_cast<BYTE>(reply.current)};
    std::memcpy(buffer, answer, kSyntheticReply);
    return TRUE;
}

// Asks for the VCP version until a plausible one comes back, first over raw I2C and then through
// MCCS. Passing on either route marks the display as supported.
BOOL CIntelDDCDriver::CheckDdcSupport(CDisplay* display)
{
    CObjectLock lock(*this);
    if (!display) {
        return FALSE;
    }
    const BYTE request[] = {kHostAddress, 0x82, kGetVcp, Lumira::VcpCode::VcpVersion};
    // Byte 8 is the high byte of the current value on both routes, and it carries the major
    // version: 0x0202 gives 2 and passes, while a cleared reply gives 0 and does not.
    auto passes = [](const BYTE* reply) { return reply[8] >= 1 && reply[8] <= 3; };
    // Clearing keeps bytes of an earlier try from passing. Byte 0 is the read address GetData
    // takes, and byte 3 the code GetDataMccs looks up.
    auto freshReply = [](BYTE* reply) {
        std::memset(reply, 0, 12);
        reply[0] = 0x6F;
        reply[3] = Lumira::VcpCode::VcpVersion;
    };
    BYTE reply[12];
    bool passed = false;
    for (int attempt = 0; attempt < DdcTiming::kIntelProbeTries && !passed; ++attempt) {
        freshReply(reply);
        // A request that did not go out leaves the fresh reply, which does not pass.
        static_cast<void>(SendCommandRaw(display, request, sizeof request));
        Wait(DdcTiming::kIntelProbeReplyWaitMs);
        passed = GetData(display, reply, sizeof reply) && passes(reply);
    }
    // Runs only if the raw tries failed. The send result can be ignored, because GetDataMccs reads
    // the value itself when no answer was stored.
    for (int attempt = 0; attempt < DdcTiming::kIntelProbeTries && !passed; ++attempt) {
        freshReply(reply);
        SendCommandMccs(display, request, sizeof request);
        Wait(DdcTiming::kIntelProbeReplyWaitMs);
        passed = GetDataMccs(display, reply, sizeof reply) && passes(reply);
        if (passed) {
            // From here on SendCommand and GetData use the MCCS route.
            ddcVerified_ = 1;
        }
    }
    if (!passed) {
        return FALSE;
    }
    // The cache flag is optional: without a cache or a record for this display the probe still
    // succeeds.
    if (auto cache = GetDisplayCache()) {
        if (auto* bytes = cache->Record(display->GetDisplayIndex())) {
            bytes[DisplayCache::kDdcFlag] = 1;
        }
    }
    display->SetDdcSupported(TRUE);
    return TRUE;
}

// Prefers a non-empty stored text for the monitor ID; an empty entry counts as not yet known and
// leads to the slow query. Takes no lock itself, so callers hold it.
bool CIntelDDCDriver::CapabilityText(CDisplay* display, std::string* text)
{
    CuiDisplayRecord record;
    if (!RecordOf(display, &record)) {
        return false;
    }
    const auto cached = displayTexts_.find(record.MonitorId());
    if (cached != displayTexts_.end() && !cached->second.empty()) {
        *text = cached->second;
        return true;
    }
    return GenerateCapString(record.DisplayNumber(), text);
}

// The size leaves out the terminating NUL, so a buffer for GetCapString needs at least one byte
// more.
BOOL CIntelDDCDriver::GetCapStringSize(CDisplay* display, DWORD* size)
{
    CObjectLock lock(*this);
    std::string text;
    if (!size || !CapabilityText(display, &text)) {
        return FALSE;
    }
    *size = static_cast<DWORD>(text.size());
    SdkDebugLog("[IntelDDCDriver::GetCapStringSize] cap string size %d.\n", static_cast<int>(*size));
    return TRUE;
}

BOOL CIntelDDCDriver::GetCapString(CDisplay* display, char* out, DWORD size)
{
    CObjectLock lock(*this);
    std::string text;
    // With >= a buffer of exactly the text length is refused, as the NUL would not fit. Nothing is
    // cut short: the whole text is copied or none.
    if (!out || !CapabilityText(display, &text) || text.size() >= size) {
        return FALSE;
    }
    std::memcpy(out, text.c_str(), text.size() + 1);
    return TRUE;
}

// Builds the text from the list of supported codes and the values of each one. Codes 10 and 14,
// the latter with values 05 and 08, at version 2.1 give "VCP(10() 14(05 08 ) ) mccs_ver(2.1)".
BOOL CIntelDDCDriver::GenerateCapString(DWORD displayNumber, std::string* text)
{
    CObjectLock lock(*this);
    DWORD monitorId = 0;
    if (!MonitorIdOf(displayNumber, &monitorId)) {
        SdkDebugLog("[IntelDDCDriver::GenerateCapString] Invalid Monitor ID(%s): %X\n", "invalid vector subscript",
                    static_cast<unsigned>(displayNumber));
        return FALSE;
    }
    DWORD handle = 0;
    if (!text || !cui_ || !OpenMccs(displayNumber, &handle)) {
        return FALSE;
    }
    std::vector<BYTE> block(Cui::MccsQuery::kSize);
    // One block serves as both request and answer and is cleared on each call, so results must be
    // taken out before the next query. Throws on a negative HRESULT.
    auto query = [&](DWORD request, DWORD code, DWORD* error) {
        std::fill(block.begin(), block.end(), 0);
        Cui::PutU32(block.data(), Cui::MccsQuery::kRequest, request);
        Cui::PutU32(block.data(), Cui::MccsQuery::kHandle, handle);
        Cui::PutU32(block.data(), Cui::MccsQuery::kMonitorId, monitorId);
        Cui::PutU32(block.data(), Cui::MccsQuery::kCode, code);
        if (request == Cui::MccsQuery::kCurrentValue) {
            Cui::PutU32(block.data(), Cui::MccsQuery::kCurrentKind, 2);
        }
        if (request == Cui::MccsQuery::kListValues) {
            Cui::PutU32(block.data(), Cui::MccsQuery::kValuesKind, 255);
        }
        CuiCheck(cui_->GetDeviceData(&Cui::Kind::Mccs, Cui::MccsQuery::kSize, block.data(), error), cui_, 43);
    };
    // The library's count indexes fixed arrays of the block: never past them.
    auto listOf = [&](std::size_t offset, DWORD room) {
        const DWORD count = std::min(Cui::GetU32(block.data(), Cui::MccsQuery::kCount), room);
        std::vector<DWORD> values(count);
        for (DWORD i = 0; i < count; ++i) {
            values[i] = Cui::GetU32(block.data(), offset + i * 4);
        }
        return values;
    };
    // Shared exit for failures after the handle was opened, so that it is given back.
    auto fail = [&] {
        CloseMccs(displayNumber, handle, false);
        SdkDebugLog("[IntelDDCDriver::GenerateCapString] Fail to get Capability String for Monitor %d.\n",
                    static_cast<int>(displayNumber));
        return FALSE;
    };

    std::vector<DWORD> codes, previous;
    bool havePrevious = false;
    bool inconsistent = false;
    try {
        constexpr int lastTry = DdcTiming::kIntelCodeListTries - 1;
        // Ends early on a list without repeats, or when the same repeating list arrives twice in a
        // row; otherwise the last try decides.
        for (int attempt = 0; attempt <= lastTry; ++attempt) {
            DWORD error = 0;
            query(Cui::MccsQuery::kListCodes, 0, &error);
            std::vector<DWORD> list = listOf(Cui::MccsQuery::kCodes, Cui::MccsQuery::kMaxCodes);
            // On the last try a reported error no longer causes a retry, and the list is used as
            // it came.
            if (error != 0 && attempt < lastTry) {
                SdkDebugLog("[IntelDDCDriver::GenerateCapString] MCCS_GET_SUPPORTED return invalid value. nRetry=%d",
                            attempt);
                Wait(DdcTiming::kIntelCodeListRetryMs);
                continue;
            }
            codes = list;
            if (!HasRepeats(list)) {
                break;
            }
            // Comes before the comparison with the previous list, so repeats on the last try are
            // marked inconsistent even if the list is unchanged.
            if (attempt == lastTry) {
                inconsistent = true;
                break;
            }
            SdkDebugLog("[IntelDriver::GenerateCapString] invalid VCP cmd founded. nRetry=%d", attempt);
            // Asking again is pointless once the answer is stable; the repeats are dropped when
            // the text is built.
            if (havePrevious && list == previous) {
                break;
            }
            previous = list;
            havePrevious = true;
            Wait(DdcTiming::kIntelCodeListRetryMs);
        }
    } catch (...) {
        return fail();
    }

    char path[500] = {};
    if (GetRuntimeString64(path) && path[0] != '\0') {
        // Writes 1 only if the last try still had repeats; a list accepted because it was stable
        // writes 0.
        SetRuntimeDword(path, inconsistent ? 1 : 0);
    }

    std::string generated = "VCP(";
    unsigned major = 1, minor = 0;
    std::set<DWORD> seen;
    char hex[16];
    for (DWORD code : codes) {
        // Each code appears once in the text, at the place where it first occurs.
        if (!seen.insert(code).second) {
            continue;
        }
        DWORD error = 0;
        if (code == Lumira::VcpCode::VcpVersion) {
            try {
                query(Cui::MccsQuery::kCurrentValue, code, &error);
            } catch (...) {
                return fail();
            }
            // Must be read before the next query clears the block. If the code list has no version
            // code, 1.0 stays in place.
            major = block[Cui::MccsQuery::kHigh];
            minor = block[Cui::MccsQuery::kLow];
            Wait(DdcTiming::kIntelMccsQueryGapMs);
        }
        std::snprintf(hex, sizeof hex, "%02X", code);
        generated += hex;
        bool valuesRead = true;
        try {
            query(Cui::MccsQuery::kListValues, code, &error);
        } catch (...) {
            // A failed value query is tolerated: the code is then listed without parentheses,
            // whereas an empty value list gives "()".
            valuesRead = false;
        }
        Wait(DdcTiming::kIntelMccsQueryGapMs);
        if (valuesRead) {
            generated += "(";
            for (DWORD value : listOf(Cui::MccsQuery::kValues, Cui::MccsQuery::kMaxValues)) {
                std::snprintf(hex, sizeof hex, "%02X ", value);
                generated += hex;
            }
            generated += ")";
        }
        generated += " ";
    }
    generated += ") mccs_ver(" + std::to_string(major) + "." + std::to_string(minor) + ")";
    CloseMccs(displayNumber, handle, false);
    // Only an entry that already exists is filled; for other monitors the text is generated anew
    // on each request.
    if (auto entry = displayTexts_.find(monitorId); entry != displayTexts_.end()) {
        entry->second = generated;
    }
    *text = std::move(generated);
    return TRUE;
}
