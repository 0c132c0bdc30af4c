/*
 * Finds the active monitors, records their identity and EDID, and opens physical-monitor handles
 * through which control codes and capability texts travel. Enumerate fills the maps in stages:
 * display monitors by output name, then one record per output, then the handles. Later calls go
 * from an output name to its record and on to the first handle. One mutex covers the maps, the
 * flag and the monitor transfers; it is not re-entrant, so code that holds it calls only the
 * helpers that do not lock.
 */
#include "Vistrel/display/VistaDDC.h"

#include "Platform/core/ConsoleOutput.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/desktop/Monitors.h"
#include "Platform/display/DisplayDevices.h"
#include "Vistrel/core/features/VcpCodes.h"
#include "Vistrel/core/system/MonitorEdid.h"
#include "Vistrel/display/DdcTiming.h"
#include "Vistrel/display/SdkDebugLog.h"

#include <cstring>

namespace {

constexpr const char* kMonitorEnumRoot = "System\\CurrentControlSet\\Enum\\Display\\";

// "MONITOR\NVK2701\{...}\0001": the model id ends at the first ampersand when
// the remainder holds one, else at its first backslash; the driver key follows.
void SplitDeviceId(const std::string& deviceId, std::string* modelId, std::string* driverKey)
{
    modelId->clear();
    driverKey->clear();
    const auto first = deviceId.find('\\');
    // Without a backslash both results stay empty.
    if (first == std::string::npos) {
        return;
    }
    const std::string rest = deviceId.substr(first + 1);
    // An ampersand anywhere in the remainder wins over an earlier backslash. The sample id above
    // has none, so it splits into "NVK2701" and "{...}\0001".
    auto cut = rest.find('&');
    if (cut == std::string::npos) {
        cut = rest.find('\\');
    }
    *modelId = rest.substr(0, cut);
    // With neither separator the whole remainder is the model id and the driver key stays empty.
    if (cut != std::string::npos) {
        *driverKey = rest.substr(cut + 1);
    }
}

} // namespace

VistaDDC& VistaDDC::Instance()
{
    static VistaDDC* instance = new VistaDDC(); // outlives every driver
    // The comma expression turns the registration into a static initialiser, so it runs once
    // however often Instance is called.
    static const bool registered = (Platform::RegisterProcessReset([] { instance->Reset(); }), true);
    (void)registered;
    return *instance;
}

// Builds the maps anew unless the flag is set. When no active monitor turns up the flag stays 0,
// so the next call walks the devices again.
BOOL VistaDDC::Enumerate()
{
    std::lock_guard lock(mutex_);
    if (enumerated_) {
        return enumerated_;
    }
    // Also destroys the handles of the previous enumeration, so a handle obtained earlier from
    // FindHandle must not be used after this.
    ClearLocked();
    Platform::WriteConsoleLine("Enumerating");
    // The walk fills what it finds; no monitor leaves the list empty.
    static_cast<void>(Platform::EnumDisplayMonitors(
        nullptr, nullptr,
        [&](HMONITOR monitor, HDC, RECT*, LPARAM) {
            Platform::MONITORINFOEXA info;
            if (Platform::GetMonitorInfoA(monitor, &info)) {
                // The key is the output name, such as "\\.\DISPLAY3", which is what later joins
                // this map to the records.
                displayMonitors_[info.szDevice] = monitor;
            }
            // TRUE keeps the walk going, even when the information of one monitor could not be
            // read.
            return TRUE;
        },
        0));

    std::map<std::string, Platform::DISPLAY_DEVICEA> kept; // by monitor device name
    Platform::DISPLAY_DEVICEA adapter;
    for (DWORD a = 0; Platform::EnumDisplayDevicesA(nullptr, a, &adapter, 0); ++a) {
        if (adapter.StateFlags & Platform::DISPLAY_DEVICE_MIRRORING_DRIVER) {
            continue;
        }
        Platform::DISPLAY_DEVICEA device;
        for (DWORD m = 0; Platform::EnumDisplayDevicesA(adapter.DeviceName.c_str(), m, &device, 0); ++m) {
            const DWORD wanted = Platform::DISPLAY_DEVICE_ACTIVE | Platform::DISPLAY_DEVICE_ATTACHED;
            // Both bits are required; a device that is only attached or only active is left out.
            if ((device.StateFlags & wanted) == wanted) {
                kept[device.DeviceName] = device;
                enumerated_ = TRUE;
            }
        }
    }

    DWORD number = 0;
    // The map orders by text, and the numbers follow that order: a monitor on DISPLAY10 comes
    // before one on DISPLAY2.
    for (const auto& [name, device] : kept) {
        MonitorRecord record;
        // Cutting at the last backslash turns "\\.\DISPLAY3\Monitor0" into the output name
        // "\\.\DISPLAY3".
        const auto slash = name.rfind('\\');
        record.adapterDeviceName = slash == std::string::npos ? name : name.substr(0, slash);
        record.monitorDeviceName = name;
        record.number = number++;
        std::string driverKey;
        SplitDeviceId(device.DeviceID, &record.modelId, &driverKey);
        std::string description;
        Lumira::ReadMonitorRegistryEdid(kMonitorEnumRoot + record.modelId, driverKey,
                                        std::span<BYTE, Lumira::MonitorRegistryEdidSize>(record.edid), &description);
        // Two monitors of one model share this entry and the later one stays; the list below keeps
        // one entry for each monitor.
        modelEdids_[record.modelId] = record.edid;
        deviceEdids_.emplace_back(name, record.edid);
        // One record per output: if an output has several active monitors, the last by name is the
        // one that lookups reach.
        monitors_[record.adapterDeviceName] = record;
    }

    for (const auto& [deviceName, monitor] : displayMonitors_) {
        if (auto it = monitors_.find(deviceName); it != monitors_.end()) {
            it->second.monitor = monitor;
        }
    }

    for (const auto& [adapterName, record] : monitors_) {
        // Without a display monitor there is nothing to ask for handles; the record itself
        // remains.
        if (!record.monitor) {
            continue;
        }
        DWORD count = 0;
        std::vector<Platform::PHYSICAL_MONITOR> physical;
        if (Platform::GetNumberOfPhysicalMonitorsFromHMONITOR(record.monitor, &count) && count > 0) {
            physical.resize(count);
        }
        if (!physical.empty() && Platform::GetPhysicalMonitorsFromHMONITOR(record.monitor, count, physical.data())) {
            // From here the map owns the handles until ClearLocked destroys them.
            physical_.emplace(record.monitorDeviceName, std::move(physical));
        } else {
            SdkDebugLog("Failed to call [GetPhysicalMonitorsFromHMONITOR]. Error code = %d.\n", 0);
        }
    }
    return enumerated_;
}

BOOL VistaDDC::IsEnumerated()
{
    std::lock_guard lock(mutex_);
    return enumerated_;
}

// Leaves the maps and handles in place, so lookups still work until the next Enumerate rebuilds
// them.
void VistaDDC::MarkNotEnumerated()
{
    std::lock_guard lock(mutex_);
    enumerated_ = FALSE;
}

// Goes from output to record to physical monitors. An empty list counts as unknown, so callers may
// use front() on a non-null result. The pointer leads into the map and is good only while the
// mutex is held.
const std::vector<Platform::PHYSICAL_MONITOR>* VistaDDC::PhysicalOf(const std::string& adapterDeviceName) const
{
    const auto record = monitors_.find(adapterDeviceName);
    if (record == monitors_.end()) {
        return nullptr;
    }
    const auto physical = physical_.find(record->second.monitorDeviceName);
    return physical == physical_.end() || physical->second.empty() ? nullptr : &physical->second;
}

// The handle stays owned by this object; Clear, Reset or a new enumeration destroys it.
HANDLE VistaDDC::FindHandle(const std::string& adapterDeviceName)
{
    std::lock_guard lock(mutex_);
    const auto* physical = PhysicalOf(adapterDeviceName);
    return physical ? physical->front().hPhysicalMonitor : nullptr;
}

BOOL VistaDDC::SetVCPFeature(const std::string& adapterDeviceName, BYTE code, DWORD value)
{
    std::lock_guard lock(mutex_);
    const auto* physical = PhysicalOf(adapterDeviceName);
    if (!physical) {
        return FALSE;
    }
    const BOOL ok = Platform::SetVCPFeature(physical->front().hPhysicalMonitor, code, value);
    // The pause follows a failed write too, and runs with the mutex held so that another thread
    // cannot start a transfer within it.
    DdcTiming::Wait(DdcTiming::kMonitorApiPauseMs);
    return ok;
}

BOOL VistaDDC::GetVCPFeature(const std::string& adapterDeviceName, BYTE code, DWORD* maximum, DWORD* current)
{
    std::lock_guard lock(mutex_);
    const auto* physical = PhysicalOf(adapterDeviceName);
    if (!physical) {
        return FALSE;
    }
    // The platform call takes the current value before the maximum, the reverse of this method's
    // own parameters.
    const BOOL ok =
        Platform::GetVCPFeatureAndVCPFeatureReply(physical->front().hPhysicalMonitor, code, nullptr, current, maximum);
    DdcTiming::Wait(DdcTiming::kMonitorApiPauseMs);
    return ok;
}

BOOL VistaDDC::IsDDCSupported(const std::string& adapterDeviceName)
{
    std::lock_guard lock(mutex_);
    const auto* physical = PhysicalOf(adapterDeviceName);
    if (!physical) {
        return FALSE;
    }
    // at() finds the name, since PhysicalOf has just used the same record under the same lock.
    const std::string& name = monitors_.at(adapterDeviceName).monitorDeviceName;
    // This wait comes before the request, not after it as in the other transfers.
    DdcTiming::Wait(DdcTiming::kMonitorApiProbeWaitMs);
    DWORD current = 0, maximum = 0;
    const BOOL ok = Platform::GetVCPFeatureAndVCPFeatureReply(physical->front().hPhysicalMonitor,
                                                              Lumira::VcpCode::VcpVersion, nullptr, &current, &maximum);
    SdkDebugLog(ok ? "[VistaDDC::IsDDCSupported] %s supports ddc/ci." : "[VistaDDC::IsDDCSupported] %s does not support ddc/ci.",
                name.c_str());
    return ok ? TRUE : FALSE;
}

BOOL VistaDDC::GetCapabilitiesString(const std::string& adapterDeviceName, std::string& out)
{
    std::lock_guard lock(mutex_);
    const auto* physical = PhysicalOf(adapterDeviceName);
    if (!physical) {
        return FALSE;
    }
    HANDLE handle = physical->front().hPhysicalMonitor;
    DWORD length = 0;
    // The length must be asked first because it sizes the buffer for the text. A failure or a zero
    // length ends here, with out unchanged.
    if (!Platform::GetCapabilitiesStringLength(handle, &length) || length == 0) {
        return FALSE;
    }
    std::vector<char> text(length, 0);
    DdcTiming::Wait(DdcTiming::kMonitorApiPauseMs);
    const BOOL ok = Platform::CapabilitiesRequestAndCapabilitiesReply(handle, text.data(), length);
    if (ok) {
        out.assign(text.data(), strnlen(text.data(), text.size())); // a text without NUL ends at its length
    }
    DdcTiming::Wait(DdcTiming::kMonitorApiPauseMs);
    return ok ? TRUE : FALSE;
}

// Takes no lock itself, because the overload it calls locks the same mutex and a second lock would
// deadlock. At most 1023 characters fit beside the terminator; on failure the buffer is untouched.
BOOL VistaDDC::GetCapabilitiesString(const std::string& adapterDeviceName, char* buffer)
{
    constexpr std::size_t kBuffer = 1024;
    std::string text;
    if (!buffer || !GetCapabilitiesString(adapterDeviceName, text) || text.size() + 1 > kBuffer) {
        return FALSE;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return TRUE;
}

std::map<std::string, VistaDDC::MonitorRecord> VistaDDC::Monitors()
{
    std::lock_guard lock(mutex_);
    return monitors_;
}

std::map<std::string, VistaDDC::Edid> VistaDDC::ModelEdids()
{
    std::lock_guard lock(mutex_);
    return modelEdids_;
}

std::vector<std::pair<std::string, VistaDDC::Edid>> VistaDDC::DeviceEdids()
{
    std::lock_guard lock(mutex_);
    return deviceEdids_;
}

// As the flag is kept, Enumerate afterwards returns at once and the maps stay empty until
// MarkNotEnumerated or Reset.
void VistaDDC::Clear()
{
    std::lock_guard lock(mutex_);
    ClearLocked();
}

void VistaDDC::ClearLocked()
{
    displayMonitors_.clear();
    modelEdids_.clear();
    deviceEdids_.clear();
    monitors_.clear();
    // The handles must be destroyed before the map is cleared, since it holds them.
    for (const auto& [name, physical] : physical_) {
        Platform::DestroyPhysicalMonitors(static_cast<DWORD>(physical.size()), physical.data());
    }
    physical_.clear();
}

// Uses ClearLocked, not Clear, so that the maps and the flag change under one lock.
void VistaDDC::Reset()
{
    std::lock_guard lock(mutex_);
    ClearLocked();
    enumerated_ = FALSE;
}
