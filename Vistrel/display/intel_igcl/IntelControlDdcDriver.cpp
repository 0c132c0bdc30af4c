/*
 * Carries DDC/CI packets to a monitor over the control library's I2C access. SendCommand,
 * SendCommandNoCrc and GetData each take the object lock, look up the display's record for its
 * output handle and then make one transfer, the two senders through Write. CheckDdcSupport builds
 * on them: it sends a request, waits, reads the reply and marks the display supported when the
 * bytes look like DDC/CI.
 */
#include "Vistrel/display/intel_igcl/IntelControlDriver.h"

#include "Vistrel/core/features/VcpCodes.h"
#include "Vistrel/display/Caching.h"
#include "Vistrel/display/DdcTiming.h"
#include "Vistrel/display/Display.h"
#include "Vistrel/display/DisplayCacheLayout.h"
#include "Vistrel/display/intel_igcl/IgclBinding.h"

#include <algorithm>
#include <cstring>

using namespace Platform::Igcl;

namespace {

constexpr BYTE kWriteAddress = 0x6E;
constexpr BYTE kHostAddress = 0x51;
// Address and offset travel outside the data bytes but count in the checksum, so the sum starts
// from their XOR, 0x3F.
constexpr BYTE kChecksumSeed = 0x6E ^ 0x51;

} // namespace

template <class V>
IntelControlDdcDriver<V>::IntelControlDdcDriver()
{
    this->driverName_ = V::kDdcName;
}

template <class V>
BOOL IntelControlDdcDriver<V>::Write(const Record& record, const BYTE* data, std::size_t length)
{
    // The record holds 128 data bytes; a longer packet would go out as zeros.
    if (length > kI2CDataCapacity) {
        return FALSE;
    }
    I2CAccess access;
    access.DataSize = static_cast<std::uint32_t>(length);
    access.Address = kWriteAddress;
    access.OpType = kOperationWrite;
    access.Offset = kHostAddress;
    std::memcpy(access.Data, data, length);
    return IgclBinding::ctlI2CAccess(record.output, &access) == kSuccess ? TRUE : FALSE;
}

template <class V>
BOOL IntelControlDdcDriver<V>::SendCommand(CDisplay* display, const BYTE* packet, DWORD length)
{
    CObjectLock lock(*this);
    Record record;
    if (!packet || !this->ReadRecord(display, &record)) {
        return FALSE;
    }
    std::vector<BYTE> data(packet, packet + std::min<std::size_t>(length, kMaxPacket));
    // The 0x51 byte goes out as the access offset, so a leading one is dropped here rather than
    // sent twice.
    if (!data.empty() && data.front() == kHostAddress) {
        data.erase(data.begin());
    }
    // For a packet 0x51 0x82 0x01 the sum runs 0x3F, 0xBD, 0xBC, and Write gets 0x82 0x01 0xBC.
    BYTE checksum = kChecksumSeed;
    for (BYTE b : data) {
        checksum ^= b;
    }
    data.push_back(checksum);
    return Write(record, data.data(), data.size());
}

template <class V>
BOOL IntelControlDdcDriver<V>::SendCommandNoCrc(CDisplay* display, const BYTE* packet, DWORD length)
{
    CObjectLock lock(*this);
    Record record;
    if (!packet || length == 0 || !this->ReadRecord(display, &record)) {
        return FALSE;
    }
    const std::size_t copied = std::min<std::size_t>(length, kMaxPacket);
    // The first byte is skipped whatever its value, and the caller supplies any checksum. Length 0
    // was refused above because copied - 1 would wrap around.
    return Write(record, packet + 1, copied - 1);
}

template <class V>
BOOL IntelControlDdcDriver<V>::GetData(CDisplay* display, BYTE* buffer, DWORD length)
{
    CObjectLock lock(*this);
    Record record;
    if (!buffer || length == 0 || !this->ReadRecord(display, &record)) {
        return FALSE;
    }
    I2CAccess access;
    access.DataSize = std::min<std::uint32_t>(length, kI2CDataCapacity);
    access.Address = kWriteAddress;
    access.OpType = kOperationRead;
    access.Offset = kHostAddress;
    if (IgclBinding::ctlI2CAccess(record.output, &access) != kSuccess) {
        return FALSE;
    }
    // The size comes from the library: never past its data or the caller's buffer.
    const std::size_t returned = std::min<std::size_t>({access.DataSize, kI2CDataCapacity, length});
    std::memcpy(buffer, access.Data, returned);
    return TRUE;
}

template <class V>
BOOL IntelControlDdcDriver<V>::CheckDdcSupport(CDisplay* display)
{
    // SendCommand and GetData take this lock again, so it must be re-entrant; it is also held
    // through the waits between request and reply.
    CObjectLock lock(*this);
    if (!display) {
        return FALSE;
    }
    static constexpr BYTE kProbe[] = {0x51, 0x82, 0x01, Lumira::VcpCode::VcpVersion};
    for (int attempt = 0; attempt < DdcTiming::kIgclProbeTries; ++attempt) {
        // The reply decides; a request or read that failed leaves it zero, which proves nothing.
        static_cast<void>(SendCommand(display, kProbe, sizeof kProbe));
        DdcTiming::Wait(DdcTiming::kIgclProbeReplyWaitMs);
        BYTE reply[11] = {};
        static_cast<void>(GetData(display, reply, sizeof reply));
        // One sign is enough: a version of 1 to 3 in byte 8, or either reply header. An all-zero
        // reply fails all three tests and leads to the next try.
        const bool version = reply[8] >= 1 && reply[8] <= 3;
        const bool vcpReply = reply[1] == 0x88 && reply[2] == 0x02;
        const bool shortReply = reply[1] == 0x83 && reply[3] == 0x01;
        if (version || vcpReply || shortReply) {
            if (const auto cache = GetDisplayCache()) {
                if (std::uint8_t* entry = cache->Record(display->GetDisplayIndex())) {
                    entry[DisplayCache::kDdcFlag] = 1;
                }
            }
            display->SetDdcSupported(TRUE);
            return TRUE;
        }
    }
    return FALSE;
}

template class IntelControlDdcDriver<Igcl10>;
template class IntelControlDdcDriver<Igcl06>;
