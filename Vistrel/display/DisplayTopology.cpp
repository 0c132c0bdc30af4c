/*
 * Gathers adapters, monitors, display modes and EDIDs from the system into one topology. Build
 * first collects the monitor handles, then walks adapters and their monitors, pairs each active
 * monitor with a handle, and finally splits the device IDs to look up EDIDs in the registry. The
 * order matters, since each stage reads what the one before stored. FindDeviceNameByEdid then
 * searches the result.
 */
#include "Vistrel/display/DisplayTopology.h"

#include "Platform/core/Text.h"
#include "Vistrel/display/Enumeration.h"
#include "Vistrel/display/VendorWords.h"

#include <cstring>

namespace {

// "\\.\DISPLAY1" names the monitors "\\.\DISPLAY1\...", not those of "\\.\DISPLAY10".
bool IsMonitorOf(const std::string& monitorName, const std::string& adapterName)
{
    // The strict size test also ensures that the character after the prefix exists.
    return !adapterName.empty() && monitorName.size() > adapterName.size() &&
           monitorName.compare(0, adapterName.size(), adapterName) == 0 && monitorName[adapterName.size()] == '\\';
}

} // namespace

// Returning TRUE keeps the enumeration going, so a monitor whose details cannot be read is skipped
// without ending the walk.
BOOL DisplayTopology::OnMonitor(HMONITOR monitor, HDC, RECT*, LPARAM topology)
{
    auto* self = reinterpret_cast<DisplayTopology*>(topology);
    Platform::MONITORINFOEXA info;
    if (self && Platform::GetMonitorInfoA(monitor, &info)) {
        self->monitorHandles.emplace(monitor, info);
    }
    return TRUE;
}

// The text is lowercased but the words are not, so they must be stored in lower case. The first
// match in list order wins.
bool DisplayTopology::SetAdapterVendor(DisplayTopology& topology, const std::string& deviceString)
{
    const std::string text = Platform::ToLowerAscii(deviceString);
    for (const auto& word : VendorWords()) {
        if (text.find(word.word) != std::string::npos) {
            topology.adapterVendor = static_cast<int>(word.vendorBit);
            return true;
        }
    }
    topology.adapterVendor = -1;
    return false;
}

// Lists are appended to and not cleared, so pass in an empty topology. Afterwards adapterVendor
// holds the result for the last adapter walked, mirroring drivers included.
DisplayTopology& DisplayTopology::Build(DisplayTopology& topology)
{
    topology.adapterVendor = -1;
    // The walk fills what it finds; no monitor leaves the topology empty.
    static_cast<void>(Platform::EnumDisplayMonitors(nullptr, nullptr, &DisplayTopology::OnMonitor,
                                                    reinterpret_cast<LPARAM>(&topology)));
    Platform::DISPLAY_DEVICEA adapter;
    for (DWORD a = 0; Platform::EnumDisplayDevicesA(nullptr, a, &adapter, 0); ++a) {
        SetAdapterVendor(topology, adapter.DeviceString);
        if (adapter.StateFlags & Platform::DISPLAY_DEVICE_MIRRORING_DRIVER) {
            continue;
        }
        std::vector<Platform::DISPLAY_DEVICEA> active;
        Platform::DISPLAY_DEVICEA monitor;
        for (DWORD m = 0; Platform::EnumDisplayDevicesA(adapter.DeviceName.c_str(), m, &monitor, 0); ++m) {
            // The map keeps the first device under a name, while the list below takes each one
            // with its adapter's vendor.
            topology.monitorDevices.emplace(monitor.DeviceName, monitor);
            topology.monitorsByAdapter.emplace_back(topology.adapterVendor, monitor);
            const DWORD wanted = Platform::DISPLAY_DEVICE_ACTIVE | Platform::DISPLAY_DEVICE_ATTACHED;
            if ((monitor.StateFlags & wanted) == wanted) {
                active.push_back(monitor);
            }
        }
        for (const auto& device : active) {
            ActiveMonitorRecord record;
            record.device = device;
            if (!Platform::EnumDisplaySettingsA(adapter.DeviceName.c_str(), Platform::ENUM_CURRENT_SETTINGS, &record.settings)) {
                // Without either the mode stays empty, as for a source without one.
                static_cast<void>(Platform::EnumDisplaySettingsA(adapter.DeviceName.c_str(),
                                                                 Platform::ENUM_REGISTRY_SETTINGS, &record.settings));
            }
            for (const auto& [handle, info] : topology.monitorHandles) {
                if (IsMonitorOf(device.DeviceName, info.szDevice)) {
                    record.monitor = handle;
                    record.info = info;
                    break;
                }
            }
            // No name matched, so the monitor is sought at the mode's desktop position. If none
            // lies there the handle stays null and the details are blanked.
            if (!record.monitor) {
                record.monitor = Platform::MonitorFromPoint(record.settings.dmPosition, Platform::MONITOR_DEFAULTTONULL);
                if (!Platform::GetMonitorInfoA(record.monitor, &record.info)) {
                    record.info = Platform::MONITORINFOEXA{};
                }
            }
            topology.activeMonitors.push_back(record);
        }
    }
    for (const auto& [name, device] : topology.monitorDevices) {
        const auto first = device.DeviceID.find('\\');
        if (first == std::string::npos) {
            continue;
        }
        const std::string rest = device.DeviceID.substr(first + 1);
        const auto amp = rest.find('&');
        // The model ends at the first ampersand, or failing that at the next backslash:
        // MONITOR\ABC1234\X\0001 gives model ABC1234 and driver value X\0001. With neither, the
        // whole rest is the model and the driver value is empty.
        const auto split = amp != std::string::npos ? amp : rest.find('\\');
        topology.models.push_back(rest.substr(0, split));
        topology.driverValues.push_back(split == std::string::npos ? std::string() : rest.substr(split + 1));
        topology.deviceNames.push_back(name);
    }
    // Models, driver values and device names were pushed together, so one index fits all three.
    for (std::size_t i = 0; i < topology.models.size(); ++i) {
        Edid edid{};
        EnumerateMonitorRegistryKeys("System\\CurrentControlSet\\Enum\\Display\\" + topology.models[i],
                                     topology.driverValues[i], edid.data(), nullptr);
        // Two monitors of one model share the first one's entry here; the list by device name
        // keeps both.
        topology.edidByModel.emplace(topology.models[i], edid);
        topology.edidByDeviceName.emplace_back(topology.deviceNames[i], edid);
    }
    return topology;
}

// Compares the full stored size, so the caller's buffer must be at least that long. With identical
// EDIDs the first device wins; without a match the name is left unchanged.
bool DisplayTopology::FindDeviceNameByEdid(const BYTE* edid, std::string& name) const
{
    if (!edid) {
        return false;
    }
    for (const auto& [deviceName, stored] : edidByDeviceName) {
        if (std::memcmp(stored.data(), edid, stored.size()) == 0) {
            name = deviceName;
            return true;
        }
    }
    return false;
}
