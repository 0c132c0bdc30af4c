/*
 * Reads a monitor's EDID from its device instance in the registry. GetEdidFromRegistry counts the
 * active monitors and hands the chosen one to ReadMonitorEdid, which splits the device id into a
 * hardware id and a driver key. ReadMonitorRegistryEdid takes the key path and driver key
 * ready-made. Both readers find the instance through OpenMonitorInstance and return false alike
 * for a missing instance and a missing EDID.
 */
#include "Vistrel/core/system/MonitorEdid.h"

#include "Platform/core/Text.h"
#include "Platform/registry/Registry.h"
#include "Platform/registry/RegistryKey.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Lumira {

namespace {

constexpr std::size_t EdidReadLimit = 1000;
constexpr std::string_view DisplayEnumKey = "System\\CurrentControlSet\\Enum\\Display";

} // namespace

bool ReadMonitorEdid(const Platform::DISPLAY_DEVICEW& monitor, std::span<BYTE> buffer)
{
    // "MONITOR\<hardware id>\<driver key>", the driver key holding a backslash itself.
    const std::string deviceId = Platform::Utf16ToUtf8(monitor.DeviceID);
    // "MONITOR\ABC1234\{guid}\0001" is cut at its first two backslashes only: hardware id
    // "ABC1234", driver key "{guid}\0001".
    const std::size_t first = deviceId.find('\\');
    if (first == std::string::npos) {
        return false;
    }
    const std::string rest = deviceId.substr(first + 1);
    const std::size_t second = rest.find('\\');
    if (second == std::string::npos) {
        return false;
    }
    const std::string driverKey = rest.substr(second + 1);
    std::string hardwareId = rest.substr(0, second);
    // Without an '&' the search gives npos, and substr then keeps the whole id.
    hardwareId = hardwareId.substr(0, hardwareId.find('&'));
    if (hardwareId.empty() || driverKey.empty()) {
        return false;
    }

    auto instance = OpenMonitorInstance(std::string(DisplayEnumKey) + "\\" + hardwareId, driverKey);
    if (!instance) {
        return false;
    }
    auto parameters = instance->OpenSubKey("Device Parameters");
    if (!parameters) {
        return false;
    }
    // Cleared only once the instance is found: earlier failures leave the caller's bytes
    // untouched, a missing EDID leaves them zero.
    std::fill(buffer.begin(), buffer.end(), BYTE{0});
    // A matching instance without an EDID is a failed read, not an empty success.
    auto edid = parameters->GetBinary("EDID");
    if (!edid || edid->empty()) {
        return false;
    }
    // With 256 bytes stored and a buffer of 128, 128 are copied; with 128 stored and a buffer of
    // 256, the second half stays zero.
    const std::size_t count = std::min({edid->size(), EdidReadLimit, buffer.size()});
    std::copy_n(edid->begin(), count, buffer.begin());
    return true;
}

std::optional<Platform::RegistryKey> OpenMonitorInstance(const std::string& monitorKeyPath, const std::string& driverKey)
{
    auto device = Platform::RegistryKey::Open(HKEY_LOCAL_MACHINE, monitorKeyPath);
    if (!device) {
        return std::nullopt;
    }
    const std::vector<std::string> instances = device->SubKeyNames();
    // Should several instances match, the last one listed wins; one that cannot be opened is
    // skipped and does not end the search.
    for (auto it = instances.rbegin(); it != instances.rend(); ++it) {
        auto instance = device->OpenSubKey(*it);
        if (!instance) {
            continue;
        }
        auto driver = instance->GetString("Driver");
        if (driver && Platform::EqualsIgnoreCase(*driver, driverKey) && instance->OpenSubKey("Device Parameters")) {
            return instance;
        }
    }
    return std::nullopt;
}

bool ReadMonitorRegistryEdid(const std::string& monitorKeyPath, const std::string& driverKey,
                             std::span<BYTE, MonitorRegistryEdidSize> edid, std::string* description)
{
    auto instance = OpenMonitorInstance(monitorKeyPath, driverKey);
    if (!instance) {
        return false;
    }
    // Set before the EDID is looked at, so a false result can still come with a description. A
    // null pointer skips it.
    if (description) {
        *description = instance->GetString("DeviceDesc").value_or("").substr(0, MonitorDescriptionLimit);
    }
    auto stored = instance->OpenSubKey("Device Parameters")->GetBinary("EDID");
    std::fill(edid.begin(), edid.end(), BYTE{0});
    if (!stored || stored->empty()) {
        return false;
    }
    std::copy_n(stored->begin(), std::min(stored->size(), edid.size()), edid.begin());
    return true;
}

bool GetEdidFromRegistry(int monitor, std::span<BYTE> buffer)
{
    int active = 0;
    bool read = false;
    Platform::DISPLAY_DEVICEW adapter;
    for (DWORD a = 0; Platform::EnumDisplayDevicesW(nullptr, a, &adapter, 0); ++a) {
        Platform::DISPLAY_DEVICEW device;
        for (DWORD m = 0; Platform::EnumDisplayDevicesW(adapter.DeviceName.c_str(), m, &device, 0); ++m) {
            if ((device.StateFlags & Platform::DISPLAY_DEVICE_ACTIVE) == 0) {
                continue;
            }
            // The count runs on across adapters: if the first has two active monitors, number 3 is
            // the first active one of the next. The break leaves only the inner loop, but the
            // count has then reached its target and cannot match again. A number below 1 matches
            // nothing and gives false.
            if (++active == monitor) {
                read = ReadMonitorEdid(device, buffer);
                break;
            }
        }
    }
    return read;
}

} // namespace Lumira
