// The monitor-configuration API (physical monitors, VCP features, capability
// string) over each monitor's DDC/CI bus. Its waits between a request and the
// reply go through the clock.
#pragma once

#include "Platform/core/WinTypes.h"

#include <string>

namespace Platform {

struct PHYSICAL_MONITOR {
    HANDLE hPhysicalMonitor = nullptr;
    std::u16string szPhysicalMonitorDescription;
};

enum MC_VCP_CODE_TYPE { MC_MOMENTARY = 0, MC_SET_PARAMETER = 1 };

// The monitors on the source of a desktop monitor.
[[nodiscard]] BOOL GetNumberOfPhysicalMonitorsFromHMONITOR(HMONITOR monitor, DWORD* count);
[[nodiscard]] BOOL GetPhysicalMonitorsFromHMONITOR(HMONITOR monitor, DWORD count, PHYSICAL_MONITOR* monitors);
BOOL DestroyPhysicalMonitor(HANDLE monitor);
BOOL DestroyPhysicalMonitors(DWORD count, const PHYSICAL_MONITOR* monitors);

// FALSE when the monitor does not answer, answers with a bad checksum or does not know the code.
[[nodiscard]] BOOL GetVCPFeatureAndVCPFeatureReply(HANDLE monitor, BYTE code, MC_VCP_CODE_TYPE* type, DWORD* current,
                                                   DWORD* maximum);
[[nodiscard]] BOOL SetVCPFeature(HANDLE monitor, BYTE code, DWORD value);
// Length in characters with the terminator.
[[nodiscard]] BOOL GetCapabilitiesStringLength(HANDLE monitor, DWORD* length);
// FALSE when `length` does not hold the string and its terminator.
[[nodiscard]] BOOL CapabilitiesRequestAndCapabilitiesReply(HANDLE monitor, char* text, DWORD length);

} // namespace Platform
