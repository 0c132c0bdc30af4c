// Windows' view of one monitor, as the enumeration records it.
#pragma once

#include "Platform/core/WinTypes.h"

#include <array>
#include <string>

struct MonitorInfoEntry {
    std::string monitorDescription;  // 300
    std::string adapterDescription;  // 300
    std::string adapterDeviceId;     // 500
    std::string monitorDeviceName;   // 100
    DWORD adapterNumber = 0;         // from 1
    std::array<BYTE, 128> registryEdid{};
    std::string adapterDeviceName;   // 100
};

struct MonitorListEntry {
    DWORD adapterNumber = 0;
    MonitorInfoEntry entry;
};
