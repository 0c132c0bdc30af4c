/*
 * Carries DDC/CI packets to and from a monitor through NvAPI_I2CWrite and NvAPI_I2CRead.
 * SendCommand frames and checksums a packet, ReadReply fetches and trims the answer, and GetData
 * is ReadReply without the resulting length. CheckDdcSupport uses the two to find a road that
 * works and records it in the display's record, from which RoadBlock builds the block for later
 * sends and reads. SendCommandNoCrc goes its own way with a shared block, and it is the one sender
 * here that looks at the display masks.
 */
#include "Vistrel/display/nvidia/NVDDCDriver.h"

#include "Vistrel/core/features/VcpCodes.h"
#include "Vistrel/display/Caching.h"
#include "Vistrel/display/DdcTiming.h"
#include "Vistrel/display/DisplayCacheLayout.h"
#include "Vistrel/display/SdkDebugLog.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr BYTE kDeviceAddress = 0x6E;
constexpr BYTE kReadAddress = 0x6F;
constexpr BYTE kHostAddress = 0x51;
constexpr BYTE kAddressChecksum = 0x3F; // 0x6E ^ 0x51

using DdcTiming::Wait;

// The block a send or read goes with: a version-1 block of the record's
// speed, or the display's own version-3 block.
NV_I2C_INFO RoadBlock(CNVDisplay& display, NvU32 versionOneSpeed)
{
    // versionOneSpeed counts only on the version-1 road; the version-3 road takes the display's
    // own speed code and marks the old speed field as deprecated. The version-3 block is a copy,
    // so what callers fill in does not reach the display's own block.
    const NvDisplayRecord& record = display.Record();
    if (record.versionOneRoad) {
        NV_I2C_INFO info;
        info.version = NV_I2C_INFO_VER1;
        info.bIsDDCPort = 1;
        info.i2cSpeed = versionOneSpeed;
        return info;
    }
    NV_I2C_INFO info = display.I2cBlock();
    info.version = NV_I2C_INFO_VER3;
    info.i2cSpeed = NVAPI_I2C_SPEED_DEPRECATED;
    info.i2cSpeedKhz = display.I2cSpeedCode();
    info.bIsDDCPort = display.DdcPort();
    return info;
}

} // namespace

CNVDDCDriver::CNVDDCDriver() { driverName_ = "NV3 DDC API"; }

BOOL CNVDDCDriver::SendCommand(CDisplay* display, const BYTE* packet, DWORD length)
{
    CObjectLock lock(*this);
    CNVDisplay* nv = NvDisplayOf(display);
    // The extra byte is room for the checksum appended below.
    if (!nv || !packet || length + 1 > kI2cBufferSize) {
        return FALSE;
    }
    // The two address bytes are dropped because they travel in i2cDevAddress and the register
    // address, so callers may pass a packet with or without them.
    std::vector<BYTE> payload(packet, packet + length);
    if (!payload.empty() && payload.front() == kDeviceAddress) {
        payload.erase(payload.begin());
    }
    if (!payload.empty() && payload.front() == kHostAddress) {
        payload.erase(payload.begin());
    }
    // The seed already covers both address bytes. For 0x51 0x82 0x01 0x10 the payload is 0x82 0x01
    // 0x10, and 0x3F ^ 0x82 ^ 0x01 ^ 0x10 = 0xAC is sent last.
    BYTE checksum = kAddressChecksum;
    for (BYTE b : payload) {
        checksum ^= b;
    }
    payload.push_back(checksum);
    // Waits before every write and with the lock held, so sends through this object stay spaced
    // out.
    Wait(DdcTiming::kNvWriteWaitMs);

    BYTE registerAddress = kHostAddress;
    NV_I2C_INFO info = RoadBlock(*nv, nv->Record().writeSpeed);
    info.displayMask = nv->Record().outputId;
    info.i2cDevAddress = kDeviceAddress;
    info.pbI2cRegAddress = &registerAddress;
    info.regAddrSize = 1;
    info.pbData = payload.data();
    info.cbSize = static_cast<NvU32>(payload.size());
    const NvAPI_Status status = NvAPI_I2CWrite(nv->Record().gpu, &info);
    if (status != NVAPI_OK) {
        SdkDebugLog("[%s][%s] port = %x result = %x\n", driverName_.c_str(), "CNVDDCDriver::SendCommand",
                    nv->GetDisplayId(), static_cast<unsigned>(status));
        return FALSE;
    }
    return TRUE;
}

BOOL CNVDDCDriver::SendCommandNoCrc(CDisplay* display, const BYTE* packet, DWORD length)
{
    CObjectLock lock(*this);
    CNVDisplay* nv = NvDisplayOf(display);
    // An empty packet has no address byte to take, and packet + 1 would lie past its end.
    if (!nv || !packet || length == 0 || length > kI2cBufferSize) {
        return FALSE;
    }
    std::vector<BYTE> data(packet + 1, packet + length);
    BYTE registerAddress = kHostAddress;
    NvU32 mask = nv->Record().outputId;
    // A mask set for this display replaces the record's output only while masks are enabled;
    // without an entry the record's output stays in use.
    if (useDisplayMasks_) {
        if (const auto it = displayMasks_.find(nv->GetDisplayId()); it != displayMasks_.end()) {
            mask = it->second;
        }
    }
    // The block is shared, so each field this write depends on is filled in again here.
    // regAddrSize is 0, which means no register byte is sent although the pointer is set.
    auto [info, held] = SharedI2cBlock();
    info->i2cDevAddress = packet[0];
    info->pbData = data.data();
    info->cbSize = static_cast<NvU32>(data.size());
    info->pbI2cRegAddress = &registerAddress;
    info->regAddrSize = 0;
    info->i2cSpeed = NVAPI_I2C_SPEED_DEPRECATED;
    info->i2cSpeedKhz = NVAPI_I2C_SPEED_100KHZ;
    info->displayMask = mask;
    const NvAPI_Status status = NvAPI_I2CWrite(nv->Record().gpu, info);
    // The block outlives this call: leave no pointer into this frame in it.
    info->pbData = nullptr;
    info->pbI2cRegAddress = nullptr;
    if (status != NVAPI_OK) {
        SdkDebugLog("[%s][%s] port = %x result = %x\n", driverName_.c_str(), "CNVDDCDriver::SendCommandNoCrc",
                    nv->GetDisplayId(), static_cast<unsigned>(status));
        return FALSE;
    }
    return TRUE;
}

BOOL CNVDDCDriver::ReadReply(CDisplay* display, BYTE* buffer, DWORD* length)
{
    CObjectLock lock(*this);
    CNVDisplay* nv = NvDisplayOf(display);
    if (!nv || !buffer || !length || *length > kI2cBufferSize) {
        return FALSE;
    }
    // The requested size is kept, since *length is overwritten at the end. On failure neither the
    // buffer nor *length is changed.
    const DWORD n = *length;
    std::vector<BYTE> received(kI2cBufferSize, 0);
    BYTE registerAddress = 0;
    NV_I2C_INFO info = RoadBlock(*nv, nv->Record().readSpeed);
    info.displayMask = nv->Record().outputId;
    info.i2cDevAddress = kReadAddress;
    info.pbI2cRegAddress = &registerAddress;
    info.regAddrSize = 0;
    info.pbData = received.data();
    info.cbSize = n;
    const NvAPI_Status status = NvAPI_I2CRead(nv->Record().gpu, &info);
    if (status != NVAPI_OK) {
        SdkDebugLog("[%s][%s] error code: %d\n", driverName_.c_str(), "CNVDDCDriver::GetData", status);
        return FALSE;
    }
    SdkDebugHexDump(received.data(), n);
    DWORD replyLength = n;
    // With the top bit set, the low seven bits count the data bytes. For 0x88 and n = 28 that is 8
    // + 1 for the checksum, and 2 more for the address and length bytes keep 11. Without the bit
    // all n bytes are kept.
    if (n > 1 && (received[1] & 0x80)) {
        replyLength = std::min<DWORD>(received[1] & 0x7F, n) + 1;
    }
    // The length byte is the monitor's: the reply never runs past what was asked for.
    const DWORD kept = std::min<DWORD>(replyLength + 2, n);
    // Cleared first, so the bytes past the kept part read as zero for callers such as GetData that
    // never learn the length.
    std::memset(buffer, 0, n);
    std::memcpy(buffer, received.data(), kept);
    *length = kept;
    return TRUE;
}

BOOL CNVDDCDriver::GetData(CDisplay* display, BYTE* buffer, DWORD length)
{
    DWORD read = length;
    return ReadReply(display, buffer, &read);
}

bool CNVDDCDriver::TryVersionRequest(CNVDisplay* display, DWORD waitMs)
{
    static constexpr BYTE kVersionRequest[] = {0x51, 0x82, 0x01, Lumira::VcpCode::VcpVersion};
    if (!SendCommand(display, kVersionRequest, sizeof kVersionRequest)) {
        return false;
    }
    Wait(waitMs);
    BYTE reply[28] = {};
    DWORD length = sizeof reply;
    if (!ReadReply(display, reply, &length)) {
        return false;
    }
    // Byte 8 is the high byte of the current value in a VCP reply, which holds the major version
    // for this code. An empty reply such as 0x6E 0x80 0xBE is trimmed to 3 bytes and fails the
    // length test.
    return length > 8 && reply[8] >= 1 && reply[8] <= 3;
}

BOOL CNVDDCDriver::CheckDdcSupport(CDisplay* display)
{
    CNVDisplay* nv = NvDisplayOf(display);
    if (!nv) {
        return FALSE;
    }
    bool passed = false;
    for (int attempt = 0; attempt < DdcTiming::kNvProbeTries && !passed; ++attempt) {
        passed = TryVersionRequest(nv, DdcTiming::kNvProbeReplyWaitMs);
        if (!passed) {
            Wait(DdcTiming::kNvProbeGapMs);
        }
    }
    for (int attempt = 0; attempt < DdcTiming::kNvSlowProbeTries && !passed; ++attempt) {
        // The second round switches the record to the version-1 road before trying again. The flag
        // is not taken back here, so later sends and reads use the road that answered.
        NvDisplayRecord record = nv->Record();
        record.versionOneRoad = 1;
        nv->SetVendorRecord(&record, sizeof record);
        passed = TryVersionRequest(nv, DdcTiming::kNvSlowProbeReplyWaitMs);
        if (!passed) {
            Wait(DdcTiming::kNvProbeGapMs);
        }
    }
    if (!passed) {
        return FALSE;
    }
    nv->SetDdcSupported(TRUE);
    // The cache and its record may both be missing; support is still reported. A failed check
    // returns earlier and leaves the cached flag alone.
    if (const auto cache = GetDisplayCache()) {
        if (std::uint8_t* record = cache->Record(nv->GetDisplayIndex())) {
            record[DisplayCache::kDdcFlag] = 1;
        }
    }
    return TRUE;
}

BOOL CNVDDCDriver::SetDisplayMask(CDisplay* display, DWORD mask)
{
    const CNVDisplay* nv = NvDisplayOf(display);
    // A null display is mapped to end(), so one test covers both failures. Only an existing entry
    // is changed; an unknown display gets no new one.
    const auto it = nv ? displayMasks_.find(nv->GetDisplayId()) : displayMasks_.end();
    if (it == displayMasks_.end()) {
        return FALSE;
    }
    it->second = mask;
    return TRUE;
}

BOOL CNVDDCDriver::GetDisplayMask(CDisplay* display, void* out, DWORD size)
{
    const CNVDisplay* nv = NvDisplayOf(display);
    if (!nv) {
        return FALSE;
    }
    // The result tells only whether the display was recognised: a null or short buffer is left
    // unwritten with TRUE, and a display without an entry reads as mask 0.
    if (out && size >= sizeof(NvU32)) {
        const auto it = displayMasks_.find(nv->GetDisplayId());
        const NvU32 mask = it == displayMasks_.end() ? 0 : it->second;
        std::memcpy(out, &mask, sizeof mask);
    }
    return TRUE;
}

BOOL CNVDDCDriver::EnableDisplayMask(BOOL enable)
{
    // One switch for the whole driver, not one per display; the stored masks stay as they are when
    // it is off.
    useDisplayMasks_ = enable != FALSE;
    return TRUE;
}

BOOL CNVDDCDriver::SetReadI2cSpeed(CDisplay* display, DWORD kbit)
{
    const CNVDisplay* nv = NvDisplayOf(display);
    const auto it = nv ? displayRecords_.find(nv->GetDisplayId()) : displayRecords_.end();
    if (it == displayRecords_.end()) {
        return FALSE;
    }
    // In this class the read and write speeds matter only for version-1 blocks, as RoadBlock
    // ignores them otherwise.
    it->second.readSpeed = kbit;
    return TRUE;
}

BOOL CNVDDCDriver::SetWriteI2cSpeed(CDisplay* display, DWORD kbit)
{
    const CNVDisplay* nv = NvDisplayOf(display);
    const auto it = nv ? displayRecords_.find(nv->GetDisplayId()) : displayRecords_.end();
    if (it == displayRecords_.end()) {
        return FALSE;
    }
    it->second.writeSpeed = kbit;
    return TRUE;
}
