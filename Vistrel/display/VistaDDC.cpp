#include "Vistrel/display/VistaDDC.h"
#include "Platform/core/ProcessReset.h"

#include "Platform/core/Clock.h"
#include "Platform/desktop/Monitors.h"
#include "Platform/display/DisplayDevices.h"
#include "Platform/display/MonitorConfiguration.h"
#include "Vistrel/display/SdkDebugLog.h"

#include <cstring>
#include <vector>

VistaDDC& VistaDDC::Instance()
{
    static VistaDDC* instance = new VistaDDC(); // outlives every driver
    static const bool registered = (Platform::RegisterProcessReset([] { instance->Reset(); }), true);
    (void)registered;
    return *instance;
}

BOOL VistaDDC::Enumerate()
{
    std::lock_guard lock(mutex_);
    if (enumerated_) {
        return TRUE;
    }
    entryByDevice_.clear();
    handleByEntry_.clear();
    bool found = false;
    Platform::EnumDisplayMonitors(nullptr, nullptr, [&](HMONITOR monitor, HDC, RECT*, LPARAM) {
        Platform::MONITORINFOEXA info;
        if (!Platform::GetMonitorInfoA(monitor, &info)) {
            return TRUE;
        }
        DWORD count = 0;
        if (!Platform::GetNumberOfPhysicalMonitorsFromHMONITOR(monitor, &count) || count == 0) {
            return TRUE;
        }
        std::vector<Platform::PHYSICAL_MONITOR> physical(count);
        if (!Platform::GetPhysicalMonitorsFromHMONITOR(monitor, count, physical.data())) {
            return TRUE;
        }
        Platform::DISPLAY_DEVICEA device;
        for (DWORD m = 0; m < count && Platform::EnumDisplayDevicesA(info.szDevice.c_str(), m, &device, 0); ++m) {
            const DWORD wanted = Platform::DISPLAY_DEVICE_ACTIVE | Platform::DISPLAY_DEVICE_ATTACHED;
            if ((device.StateFlags & wanted) != wanted) {
                continue;
            }
            found = true;
            entryByDevice_.emplace(info.szDevice, device.DeviceName);
            handleByEntry_.emplace(device.DeviceName, physical[m].hPhysicalMonitor);
        }
        return TRUE;
    }, 0);
    enumerated_ = found;
    return enumerated_ ? TRUE : FALSE;
}

BOOL VistaDDC::IsEnumerated()
{
    std::lock_guard lock(mutex_);
    return enumerated_ ? TRUE : FALSE;
}

void VistaDDC::MarkNotEnumerated()
{
    std::lock_guard lock(mutex_);
    enumerated_ = false;
}

HANDLE VistaDDC::FindHandle(const std::string& deviceName)
{
    std::lock_guard lock(mutex_);
    const auto entry = entryByDevice_.find(deviceName);
    if (entry == entryByDevice_.end()) {
        return nullptr;
    }
    const auto handle = handleByEntry_.find(entry->second);
    return handle == handleByEntry_.end() ? nullptr : handle->second;
}

BOOL VistaDDC::IsDDCSupported(const std::string& deviceName)
{
    std::lock_guard lock(mutex_);
    HANDLE handle = FindHandle(deviceName);
    if (!handle) {
        return FALSE;
    }
    Platform::GetClock().SleepFor(Platform::Milliseconds(30));
    DWORD current = 0, maximum = 0;
    const BOOL ok = Platform::GetVCPFeatureAndVCPFeatureReply(handle, 0xDF, nullptr, &current, &maximum);
    SdkDebugLog(ok ? "[VistaDDC::IsDDCSupported] %s supports ddc/ci.\n" : "[VistaDDC::IsDDCSupported] %s does not support ddc/ci.\n",
                deviceName.c_str());
    return ok;
}

BOOL VistaDDC::GetCapabilitiesString(const std::string& deviceName, char* buffer)
{
    if (!buffer) {
        return FALSE;
    }
    std::lock_guard lock(mutex_);
    HANDLE handle = FindHandle(deviceName);
    DWORD length = 0;
    if (!handle || !Platform::GetCapabilitiesStringLength(handle, &length) || length == 0 || length > 1024) {
        return FALSE;
    }
    Platform::GetClock().SleepFor(Platform::Milliseconds(80));
    std::vector<char> text(length);
    if (!Platform::CapabilitiesRequestAndCapabilitiesReply(handle, text.data(), length)) {
        return FALSE;
    }
    text.back() = '\0';
    std::memcpy(buffer, text.data(), length);
    return TRUE;
}

void VistaDDC::Reset()
{
    std::lock_guard lock(mutex_);
    enumerated_ = false;
    entryByDevice_.clear();
    handleByEntry_.clear();
}
