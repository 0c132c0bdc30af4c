#include "Vistrel/display/Display.h"

#include "Platform/core/Clock.h"
#include "Vistrel/display/Caching.h"
#include "Vistrel/display/DisplayCacheLayout.h"
#include "Vistrel/display/Driver.h"
#include "Vistrel/display/TraceLog.h"

#include <algorithm>
#include <cstring>

namespace {

void Wait(DWORD milliseconds) { Platform::GetClock().SleepFor(Platform::Milliseconds(milliseconds)); }

} // namespace

bool CDisplay::GetDeviceName(char* buffer, std::size_t size) const
{
    if (!buffer || deviceName_.empty() || deviceName_.size() + 1 > size) {
        return false;
    }
    std::memcpy(buffer, deviceName_.c_str(), deviceName_.size() + 1);
    return true;
}

BOOL CDisplay::GetDriverInfo(DriverInfoRecord* record, DWORD* size)
{
    if (!driver_ || !record || !size || *size < sizeof(DriverInfoRecord)) {
        return FALSE;
    }
    DriverInfoRecord filled = *record;
    if (!driver_->GetDriverInfo(&filled)) {
        return FALSE;
    }
    *record = filled;
    *size = sizeof(DriverInfoRecord);
    return TRUE;
}

BOOL CDisplay::GetDriverName(std::string* name) { return driver_ && name ? driver_->GetDriverName(name) : FALSE; }

BOOL CDisplay::SetDdcSupported(BOOL supported)
{
    ddcSupported_ = supported;
    return TRUE;
}

int CDisplay::GetDisplayInfo(int code, char* buffer, DWORD* length)
{
    const auto cache = GetDisplayCache();
    return cache && cache->GetDisplayInfo(this, code, buffer, length) >= 0 ? 1 : 0;
}

BOOL CDisplay::SendVcpCommand(const BYTE* bytes, DWORD* length)
{
    const auto cache = GetDisplayCache();
    const std::uint8_t* record = cache ? cache->Record(displayIndex_) : nullptr;
    if (!record || !bytes || !length || !driver_ || !record[DisplayCache::kEnumerated] || !record[DisplayCache::kDdcFlag]) {
        return FALSE;
    }
    Wait(2 * ddcWaitMs_);
    TraceMain(0, "Sending Command: %d, Port: 0x%x\n", static_cast<int>(*length), DisplayCache::ReadU32(record, DisplayCache::kPort));
    TraceMainHexDump(*length, bytes);
    return driver_->SendCommand(this, bytes, *length);
}

BOOL CDisplay::GetVCPReply(BYTE* buffer, DWORD* length)
{
    const auto cache = GetDisplayCache();
    const std::uint8_t* record = cache ? cache->Record(displayIndex_) : nullptr;
    if (!record || !buffer || !length || !driver_) {
        return FALSE;
    }
    if (!record[DisplayCache::kDdcFlag]) {
        return TRUE;
    }
    for (int attempt = 0; attempt < 6; ++attempt) {
        if (attempt > 0) {
            Wait(ddcRetryStepMs_);
        }
        if (driver_->GetData(this, buffer, *length)) {
            TraceMainHexDump(*length, buffer);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CDisplay::getRange(DWORD code, DWORD* type, DWORD* maximum, DWORD* current, BYTE* request, DWORD* requestLength,
                        BYTE* reply, DWORD* replyLength)
{
    if (code > 255 || !type || !maximum || !current) {
        return FALSE;
    }
    *type = *maximum = *current = 0;
    BYTE localRequest[4];
    BYTE localReply[16] = {};
    DWORD localRequestLength = 4;
    DWORD localReplyLength = sizeof localReply;
    if (!request || !requestLength || *requestLength < 4) {
        request = localRequest;
        requestLength = &localRequestLength;
    }
    if (!reply || !replyLength || *replyLength < 11) {
        reply = localReply;
        replyLength = &localReplyLength;
    }
    request[0] = 0x51;
    request[1] = 0x82;
    request[2] = 0x01;
    request[3] = static_cast<BYTE>(code);
    *requestLength = 4;
    std::memset(reply, 0, *replyLength);
    if (!SendVcpCommand(request, requestLength)) {
        return FALSE;
    }
    Wait(ddcWaitMs_);
    if (!GetVCPReply(reply, replyLength) || reply[0] != 0x6E || reply[2] != 0x02 || reply[3] != 0 || reply[4] != code) {
        return FALSE;
    }
    *type = reply[5];
    *maximum = (reply[6] << 8) | reply[7];
    *current = (reply[8] << 8) | reply[9];
    return TRUE;
}

BOOL CDisplay::GetVCPFeature(DWORD code, DWORD* type, DWORD* maximum, DWORD* current)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (getRange(code, type, maximum, current, nullptr, nullptr, nullptr, nullptr)) {
            return TRUE;
        }
    }
    return FALSE;
}

DWORD CDisplay::ReadVcpRaw(BYTE code)
{
    const auto cache = GetDisplayCache();
    const std::uint8_t* record = cache ? cache->Record(displayIndex_) : nullptr;
    if (!record || !record[DisplayCache::kDdcFlag]) {
        return 0;
    }
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD type = 0, maximum = 0, current = 0;
        if (getRange(code, &type, &maximum, &current, nullptr, nullptr, nullptr, nullptr)) {
            return ((maximum & 0xFFFF) << 16) | (current & 0xFFFF);
        }
    }
    return 0;
}

int CDisplay::InitColorMathAlt(int) { return 0; }

BOOL CDisplay::GetMonitorInfo(void* buffer) const
{
    if (!buffer) {
        return FALSE;
    }
    std::memcpy(buffer, monitorInfo_.data(), monitorInfo_.size());
    return TRUE;
}

BOOL CDisplay::SetMonitorInfo(const void* record)
{
    if (!record) {
        return FALSE;
    }
    std::memcpy(monitorInfo_.data(), record, monitorInfo_.size());
    return TRUE;
}

DWORD CGdiApiDisplay::GetDisplayId() const { return DisplayCache::ReadU32(record_.data(), kDisplayIdOffset); }

BOOL CGdiApiDisplay::GetVendorRecord(void* buffer, DWORD size) const
{
    if (!buffer || size < kRecordSize) {
        return FALSE;
    }
    std::memcpy(buffer, record_.data(), kRecordSize);
    return TRUE;
}

BOOL CGdiApiDisplay::SetVendorRecord(const void* record, DWORD size)
{
    if (!record) {
        return FALSE;
    }
    record_.fill(0);
    std::memcpy(record_.data(), record, std::min<std::size_t>(size, kRecordSize));
    return TRUE;
}
