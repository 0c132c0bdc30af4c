/*
 * Answers the physical monitor calls by exchanging DDC/CI packets with simulated monitors. A
 * handle is a number that packs a source index and a monitor index, and each call turns it back
 * into a bus target through the device enumeration, so no table of open handles exists. Requests
 * leave through Send, which adds the frame and checksum; replies come through Receive, which
 * waits, checks the frame and strips the checksum. Callers then compare the reply with what they
 * asked before using its values.
 */
#include "Platform/display/MonitorConfiguration.h"

#include "Platform/core/Clock.h"
#include "Platform/core/Text.h"
#include "Platform/desktop/Monitors.h"
#include "Platform/display/DdcCiBus.h"
#include "Platform/display/DisplayDevices.h"

#include <array>
#include <cstring>
#include <optional>
#include <vector>

namespace Platform {

namespace {

// Handles name a source by its position and a monitor under it.
constexpr std::uintptr_t kPhysicalBase = 0x7000000;

// Undoes the packing of GetPhysicalMonitorsFromHMONITOR: 0x7000201 less the base is 0x201, so
// source 2 and monitor 1. Values below the base are refused first, as the subtraction would wrap.
// The indexes are looked up afresh on each call, so a handle follows positions and stops working
// when nothing is found there.
std::optional<DdcTarget> TargetOf(HANDLE handle)
{
    const auto value = reinterpret_cast<std::uintptr_t>(handle);
    if (value < kPhysicalBase) {
        return std::nullopt;
    }
    const auto source = (value - kPhysicalBase) >> 8;
    const auto monitor = (value - kPhysicalBase) & 0xFF;
    DISPLAY_DEVICEA device;
    if (!EnumDisplayDevicesA(nullptr, static_cast<DWORD>(source), &device, 0)) {
        return std::nullopt;
    }
    return FindDdcTarget(device.DeviceName + "\\Monitor" + std::to_string(monitor));
}

// Matches by device name and returns the enumeration index, the same one TargetOf later passes to
// EnumDisplayDevicesA.
std::optional<DWORD> SourceIndexOf(HMONITOR monitor)
{
    MONITORINFOEXA info;
    if (!GetMonitorInfoA(monitor, &info)) {
        return std::nullopt;
    }
    DISPLAY_DEVICEA device;
    for (DWORD i = 0; EnumDisplayDevicesA(nullptr, i, &device, 0); ++i) {
        if (EqualsIgnoreCase(device.DeviceName, info.szDevice)) {
            return i;
        }
    }
    return std::nullopt;
}

bool Send(const DdcTarget& target, std::vector<BYTE> body)
{
    // The second byte is the body length with the top bit set, so a two-byte body gives 0x82. Only
    // seven bits are left for the length; bodies must stay below 128 bytes, and the longest one
    // sent here has four.
    std::vector<BYTE> packet{kDdcHostAddress, static_cast<BYTE>(0x80 | body.size())};
    packet.insert(packet.end(), body.begin(), body.end());
    // The address is not part of the packet but does count in the checksum, so it is passed
    // separately.
    packet.push_back(DdcChecksum(kDdcWriteAddress, packet));
    return DdcCiWrite(target, kDdcWriteAddress, packet);
}

// The reply's frame, checked: its length byte inside the buffer and its checksum right.
// Waits out the monitor's read time first, as the system's API does.
std::optional<std::vector<BYTE>> Receive(const DdcTarget& target, std::size_t room)
{
    const auto ddc = DdcOf(target);
    if (!ddc) {
        return std::nullopt;
    }
    GetClock().SleepFor(DdcReadTime(*ddc));
    std::vector<BYTE> reply(room);
    // `room` must be at least 2, because the first two bytes are read before any length is known.
    if (!DdcCiRead(target, kDdcReadAddress, reply) || reply[0] != kDdcWriteAddress) {
        return std::nullopt;
    }
    const std::size_t length = reply[1] & 0x7F;
    // The size test comes first and keeps the checksum's index inside the buffer. A length byte of
    // 0x88 means 8, so the frame takes 11 bytes and its checksum is at index 10.
    if (length + 3 > reply.size() ||
        DdcChecksum(kDdcReplyChecksumSeed, std::span<const BYTE>(reply).first(length + 2)) != reply[length + 2]) {
        return std::nullopt;
    }
    // Drops the checksum and padding but keeps the two header bytes, so callers find the message
    // from index 2 on.
    reply.resize(length + 2);
    return reply;
}

// Fetches the text piece by piece, asking for the offset reached so far, until a piece without
// text marks the end. Pieces of 32, 32 and 10 characters mean requests at 0, 32, 64 and 74, the
// last one answered empty. Offsets have two bytes, so a text that has not ended by 0x10000 fails.
std::optional<std::string> ReadCapabilities(const DdcTarget& target)
{
    std::string text;
    for (unsigned offset = 0; offset < 0x10000;) {
        if (!Send(target, {0xF3, static_cast<BYTE>(offset >> 8), static_cast<BYTE>(offset & 0xFF)})) {
            return std::nullopt;
        }
        const auto reply = Receive(target, 64);
        // The reply repeats the offset; comparing it keeps a piece from another position out of
        // the text.
        if (!reply || reply->size() < 5 || (*reply)[2] != 0xE3 || (((*reply)[3] << 8) | (*reply)[4]) != static_cast<int>(offset)) {
            return std::nullopt;
        }
        if (reply->size() == 5) {
            return text;
        }
        text.append(reply->begin() + 5, reply->end());
        // Grows by at least 1, since an empty piece has already returned above, so the loop ends.
        offset += static_cast<unsigned>(reply->size() - 5);
    }
    return std::nullopt;
}

} // namespace

BOOL GetNumberOfPhysicalMonitorsFromHMONITOR(HMONITOR monitor, DWORD* count)
{
    const auto source = SourceIndexOf(monitor);
    if (!source || !count) {
        return FALSE;
    }
    // The machine may change after the lookup above; an empty device name would count the adapters.
    MONITORINFOEXA info;
    if (!GetMonitorInfoA(monitor, &info)) {
        return FALSE;
    }
    DISPLAY_DEVICEA device;
    DWORD n = 0;
    // Indexes start at 0, so the first one that fails equals the number of monitors.
    while (EnumDisplayDevicesA(info.szDevice.c_str(), n, &device, 0)) {
        ++n;
    }
    *count = n;
    return TRUE;
}

BOOL GetPhysicalMonitorsFromHMONITOR(HMONITOR monitor, DWORD count, PHYSICAL_MONITOR* monitors)
{
    DWORD available = 0;
    const auto source = SourceIndexOf(monitor);
    // The order matters: `available` is filled by the call in this condition before `count` is
    // compared with it. The 0xFF limit keeps the monitor index within the handle's low byte, away
    // from the source bits.
    if (!source || !monitors || !GetNumberOfPhysicalMonitorsFromHMONITOR(monitor, &available) || count > available ||
        count > 0xFF) {
        return FALSE;
    }
    MONITORINFOEXA info;
    if (!GetMonitorInfoA(monitor, &info)) {
        return FALSE;
    }
    for (DWORD i = 0; i < count; ++i) {
        DISPLAY_DEVICEA device;
        // A monitor can disappear after the count was taken; entries filled before that point stay
        // written although the call fails.
        if (!EnumDisplayDevicesA(info.szDevice.c_str(), i, &device, 0)) {
            return FALSE;
        }
        // Source 1 with monitor 0 gives 0x7000100.
        monitors[i].hPhysicalMonitor = reinterpret_cast<HANDLE>(kPhysicalBase + (static_cast<std::uintptr_t>(*source) << 8) + i);
        monitors[i].szPhysicalMonitorDescription = Utf8ToUtf16(device.DeviceString);
    }
    return TRUE;
}

// Nothing is held for a handle, so this only tells whether it still names a monitor, and repeating
// it gives the same answer while the machine is unchanged.
BOOL DestroyPhysicalMonitor(HANDLE monitor) { return TargetOf(monitor) ? TRUE : FALSE; }

BOOL DestroyPhysicalMonitors(DWORD count, const PHYSICAL_MONITOR* monitors)
{
    if (count > 0 && !monitors) {
        return FALSE;
    }
    BOOL all = TRUE;
    for (DWORD i = 0; i < count; ++i) {
        // The call stands left of && so that the remaining handles are still tried after one
        // fails.
        all = DestroyPhysicalMonitor(monitors[i].hPhysicalMonitor) && all;
    }
    return all;
}

BOOL GetVCPFeatureAndVCPFeatureReply(HANDLE monitor, BYTE code, MC_VCP_CODE_TYPE* type, DWORD* current, DWORD* maximum)
{
    const auto target = TargetOf(monitor);
    if (!target || !Send(*target, {0x01, code})) {
        return FALSE;
    }
    const auto reply = Receive(*target, 16);
    // A full reply has ten bytes without its checksum. Byte 3 is the monitor's result, where
    // nonzero means failure, and byte 4 repeats the code, which rules out an answer to another
    // request.
    if (!reply || reply->size() < 10 || (*reply)[2] != 0x02 || (*reply)[3] != 0 || (*reply)[4] != code) {
        return FALSE;
    }
    if (type) {
        *type = (*reply)[5] ? MC_MOMENTARY : MC_SET_PARAMETER;
    }
    // Two-byte values come high byte first: 0x01 and 0x2C give 300. Each out pointer may be null
    // when its value is not wanted.
    if (maximum) {
        *maximum = ((*reply)[6] << 8) | (*reply)[7];
    }
    if (current) {
        *current = ((*reply)[8] << 8) | (*reply)[9];
    }
    return TRUE;
}

// Only the low 16 bits of the value are sent. No reply is read, so TRUE means the packet was
// written, not that the monitor took on the value.
BOOL SetVCPFeature(HANDLE monitor, BYTE code, DWORD value)
{
    const auto target = TargetOf(monitor);
    if (!target || !Send(*target, {0x03, code, static_cast<BYTE>(value >> 8), static_cast<BYTE>(value & 0xFF)})) {
        return FALSE;
    }
    // The call returns once the monitor takes commands again.
    if (const auto ddc = DdcOf(*target)) {
        GetClock().SleepFor(DdcWriteTime(*ddc));
    }
    return TRUE;
}

// Reads the whole text just to measure it and keeps nothing, so fetching the text afterwards
// repeats the full exchange with its waits. The length includes the terminating zero.
BOOL GetCapabilitiesStringLength(HANDLE monitor, DWORD* length)
{
    const auto target = TargetOf(monitor);
    if (!target || !length) {
        return FALSE;
    }
    const auto text = ReadCapabilities(*target);
    if (!text) {
        return FALSE;
    }
    *length = static_cast<DWORD>(text->size() + 1);
    return TRUE;
}

BOOL CapabilitiesRequestAndCapabilitiesReply(HANDLE monitor, char* text, DWORD length)
{
    const auto target = TargetOf(monitor);
    if (!target || !text) {
        return FALSE;
    }
    const auto capabilities = ReadCapabilities(*target);
    // The buffer must hold the terminator too: 10 characters need a length of 11. A shorter buffer
    // is left unwritten rather than given a cut text.
    if (!capabilities || capabilities->size() + 1 > length) {
        return FALSE;
    }
    std::memcpy(text, capabilities->c_str(), capabilities->size() + 1);
    return TRUE;
}

} // namespace Platform
