// The vendor record of a display of the Intel common-user-interface family.
#pragma once

#include "Platform/core/WinTypes.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <string>

// Keeps the record as raw bytes and reaches fields by offset, so compiler padding cannot shift the
// layout.
struct CuiDisplayRecord {
    static constexpr DWORD kSize = 712;
    static constexpr std::size_t kDisplayNumber = 0, kStatus = 4, kMonitorId = 8, kDeviceName = 12,
                                 kDeviceNameRoom = 50, kEdid = 574, kDisplayId = 704;

    std::array<BYTE, kSize> bytes{};

    // Copies bytes because a DWORD pointer into a byte array may be misaligned; offset is not
    // checked and must stay at or below 708.
    DWORD Get(std::size_t offset) const
    {
        DWORD value = 0;
        std::memcpy(&value, bytes.data() + offset, 4);
        return value;
    }
    void Put(std::size_t offset, DWORD value) { std::memcpy(bytes.data() + offset, &value, 4); }
    DWORD DisplayNumber() const { return Get(kDisplayNumber); }
    DWORD MonitorId() const { return Get(kMonitorId); }
    DWORD DisplayId() const { return Get(kDisplayId); }
    const BYTE* Edid() const { return bytes.data() + kEdid; }
    // NUL-terminated within its 50 bytes.
    void PutDeviceName(const std::string& name)
    {
        // Clearing first removes the tail of a longer old name; at most 49 bytes are then copied,
        // so the last stays zero.
        std::memset(bytes.data() + kDeviceName, 0, kDeviceNameRoom);
        std::memcpy(bytes.data() + kDeviceName, name.data(), std::min<std::size_t>(name.size(), kDeviceNameRoom - 1));
    }
};
