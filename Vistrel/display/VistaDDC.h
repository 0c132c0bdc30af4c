// The process-wide monitor-configuration object: the SDK's second road to a
// monitor's DDC/CI, through physical-monitor handles. It keeps, per active
// monitor, its record (output, display monitor, model id, EDID as the
// registry stores it) and its physical monitors, and serialises every
// monitor-configuration call under one critical section.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/display/MonitorConfiguration.h"

#include <array>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class VistaDDC {
public:
    using Edid = std::array<BYTE, 128>;

    struct MonitorRecord {
        std::string adapterDeviceName; // the output, "\\.\DISPLAY3"
        HMONITOR monitor = nullptr;    // its display monitor; null when none matched
        std::string modelId;
        std::string monitorDeviceName; // "\\.\DISPLAY3\Monitor0"
        Edid edid{};
        DWORD number = 0;
    };

    // Made on first request; shared by every driver, owned by none.
    static VistaDDC& Instance();

    // The enumerated flag; enumerates first when it is 0.
    BOOL Enumerate();
    BOOL IsEnumerated();
    void MarkNotEnumerated();
    // Get VCP 0xDF through the output's first physical monitor, after 30 ms.
    BOOL IsDDCSupported(const std::string& adapterDeviceName);
    BOOL GetCapabilitiesString(const std::string& adapterDeviceName, std::string& out);
    // The same, copied with its terminator into a 1024-byte buffer (false when it does not fit).
    BOOL GetCapabilitiesString(const std::string& adapterDeviceName, char* buffer /* 1024 bytes */);
    // The first physical-monitor handle of an output; null when unknown.
    HANDLE FindHandle(const std::string& adapterDeviceName);
    // A control code written or read through the output's first physical
    // monitor, then the monitor's pause; false for an unknown output.
    BOOL SetVCPFeature(const std::string& adapterDeviceName, BYTE code, DWORD value);
    BOOL GetVCPFeature(const std::string& adapterDeviceName, BYTE code, DWORD* maximum, DWORD* current);

    // What the last enumeration kept (copies, taken under the critical section).
    std::map<std::string, MonitorRecord> Monitors();
    std::map<std::string, Edid> ModelEdids();
    std::vector<std::pair<std::string, Edid>> DeviceEdids();

    // Empties the maps and destroys the physical-monitor handles; the flag stays.
    void Clear();
    // Clear and forget the enumerated state (test fixture).
    void Reset();

private:
    VistaDDC() = default;
    // These run with the critical section held.
    const std::vector<Platform::PHYSICAL_MONITOR>* PhysicalOf(const std::string& adapterDeviceName) const;
    void ClearLocked();

    // The critical section every monitor-configuration call runs under.
    std::mutex mutex_;
    BOOL enumerated_ = FALSE;
    std::map<std::string, HMONITOR> displayMonitors_; // device name -> display monitor
    std::map<std::string, Edid> modelEdids_;
    std::vector<std::pair<std::string, Edid>> deviceEdids_;
    std::map<std::string, MonitorRecord> monitors_;   // by adapter device name
    std::map<std::string, std::vector<Platform::PHYSICAL_MONITOR>> physical_; // by monitor device name
};
