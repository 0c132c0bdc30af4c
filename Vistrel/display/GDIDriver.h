// CGDIDriver: the driver for every name the factory does not know. It finds
// the displays through the GDI display-device and monitor enumeration, reads
// each monitor's EDID from the registry and makes one GDI display per active,
// attached monitor; DDC/CI goes through the monitor-configuration road.
#pragma once

#include "Platform/desktop/Monitors.h"
#include "Platform/display/DisplayDevices.h"
#include "Platform/display/DisplaySettings.h"
#include "Vistrel/display/Driver.h"

#include <array>
#include <map>
#include <string>
#include <vector>

class CGDIDriver : public CDriver {
public:
    CGDIDriver();

    BOOL LoadLib() override { return EnumerateDisplays(); }
    BOOL UnloadLib() override { return TRUE; }
    BOOL EnumerateDisplays() override;
    BOOL GetCardInfo(DWORD index, CardInfo* card) override;
    BOOL GetEdidData(CDisplay* display, BYTE* buffer, DWORD* length) override;
    BOOL GetDriverInfo(DriverInfoRecord*) override { return TRUE; }
    BOOL SetDisplayString(CDisplay*, const std::string&) override { return FALSE; }
    DWORD GetDriverKind() override { return kKindGdi; }

private:
    struct MonitorRecord {
        std::array<BYTE, 232> bytes{};
    };
    struct AdapterOutput {
        Platform::DISPLAY_DEVICEA adapter;
        HMONITOR monitor = nullptr;
        Platform::MONITORINFOEXA info;
        Platform::DEVMODEA settings;
    };
    struct EdidEntry {
        std::string outputName;
        std::array<BYTE, 128> edid{};
    };

    std::map<DWORD, MonitorRecord> monitors_;
    std::vector<std::pair<HMONITOR, Platform::MONITORINFOEXA>> monitorHandles_;
    std::vector<AdapterOutput> adapters_;
    std::map<std::string, Platform::DISPLAY_DEVICEA> monitorDevices_;
    std::vector<std::string> modelIds_;
    std::vector<std::string> instances_;
    std::vector<std::string> deviceNames_;
    std::map<std::string, std::array<BYTE, 128>> edidByModel_;
    std::vector<EdidEntry> edidList_;
};
