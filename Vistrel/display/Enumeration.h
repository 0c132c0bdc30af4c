// CEnumeration: records, for the driver being tried, which displays exist and
// which speak DDC/CI in the display cache, by matching the driver's displays
// to Windows' monitors by EDID. A driver display that matches no Windows
// monitor is recorded as a hot-plugged monitor (an orphan) from record 5 on.
#pragma once

#include "Vistrel/display/CardInfo.h"
#include "Vistrel/display/MonitorInfoEntry.h"

#include <array>
#include <string>
#include <vector>

class CDisplay;
class CDriver;
class CLumiraDisplaySystem;

class CEnumeration {
public:
    explicit CEnumeration(CLumiraDisplaySystem* system);

    DWORD Enumerate(CDriver* driver);
    int GetDisplayMonitorInfo(CDriver* driver);
    DWORD enumerateMethod2(CDriver* driver);
    bool CheckSupportedMethod(CDisplay* display, DWORD port, DWORD& orphanIndex);
    int CopyMonitorList(std::vector<MonitorListEntry>& target) const;

    void SetVendorCount(DWORD count, bool multipleVendors);
    const std::vector<MonitorListEntry>& MonitorList() const { return monitorList_; }

private:
    CardInfo card_{};
    CLumiraDisplaySystem* system_;
    bool multipleVendors_ = false;
    std::array<BYTE, 128> edid_{};
    const std::array<BYTE, 128> zeroBlock_{};
    DWORD orphanIndex_ = 5;
    std::array<MonitorInfoEntry, 14> monitorTable_{};
    std::vector<MonitorListEntry> monitorList_;
    DWORD vendorCount_ = 0;
    DWORD intelTotal_ = 0;
    DWORD amdTotal_ = 0;
    DWORD nvidiaTotal_ = 0;
};

// Looks up the monitor instance under HKLM\<modelKey> whose "Driver" equals
// `driverValue` (ignoring case) and reads its description and registry EDID.
// False only when the key cannot be opened or counted.
bool EnumerateMonitorRegistryKeys(const std::string& modelKey, const std::string& driverValue, BYTE* edid /* 128 */,
                                  std::string* description);

// Monitors examined per card: 5, 3 on Intel 82865 adapters, 16 once an AMD adapter was seen.
unsigned MonitorsPerCard();
