// DisplayTopology: a snapshot of Windows' view of the displays (monitors per
// adapter, monitor handles, current modes, registry EDIDs), built once and
// then read; the vendor drivers match their outputs to Windows devices by EDID.
#pragma once

#include "Platform/desktop/Monitors.h"
#include "Platform/display/DisplayDevices.h"
#include "Platform/display/DisplaySettings.h"

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct ActiveMonitorRecord {
    Platform::DISPLAY_DEVICEA device;
    HMONITOR monitor = nullptr;
    Platform::MONITORINFOEXA info;
    Platform::DEVMODEA settings;
};

class DisplayTopology {
public:
    using Edid = std::array<BYTE, 128>;

    static DisplayTopology& Build(DisplayTopology& topology);
    bool FindDeviceNameByEdid(const BYTE* edid /* 128 */, std::string& name) const;
    // Sets the vendor kind from the adapter's device string; an adapter
    // without a vendor word is tagged -1, not with the previous adapter's kind.
    static bool SetAdapterVendor(DisplayTopology& topology, const std::string& deviceString);
    static BOOL OnMonitor(HMONITOR monitor, HDC, RECT*, LPARAM topology);

    std::vector<ActiveMonitorRecord> activeMonitors;
    std::map<HMONITOR, Platform::MONITORINFOEXA> monitorHandles;
    std::map<std::string, Platform::DISPLAY_DEVICEA> monitorDevices;
    std::vector<std::pair<int, Platform::DISPLAY_DEVICEA>> monitorsByAdapter;
    std::vector<std::string> models;
    std::vector<std::string> driverValues;
    std::vector<std::string> deviceNames;
    std::map<std::string, Edid> edidByModel;
    std::vector<std::pair<std::string, Edid>> edidByDeviceName;
    int adapterVendor = -1;
};
