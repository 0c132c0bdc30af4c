#include "Vistrel/plugins/DisplaysManager_NorvikAIO.h"

#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/plugins/DispIdentifyWnd.h"
#include "Vistrel/plugins/DisplayModes.h"
#include "Vistrel/plugins/DisplayQueries.h"

#include "Platform/core/Text.h"
#include "Platform/display/DisplayDevices.h"

namespace Lumira {

namespace {

// "MONITOR\NVK4E21\{...}\0001" gives "NVK4E21".
std::string HardwareIdOf(const std::string& monitorDeviceId)
{
    const std::size_t first = monitorDeviceId.find('\\');
    if (first == std::string::npos) {
        return {};
    }
    const std::size_t second = monitorDeviceId.find('\\', first + 1);
    return monitorDeviceId.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

} // namespace

DisplaysManager_NorvikAIO::DisplaysManager_NorvikAIO(IProduct* owner) : PlugInBase(owner, Id) {}

bool DisplaysManager_NorvikAIO::GetName(std::string& name) const
{
    name = "DisplaysManager_NorvikAIO";
    return true;
}

std::int32_t DisplaysManager_NorvikAIO::SetReady()
{
    Enumerate();
    const std::int32_t previous = PlugInBase::SetReady();
    TestSystemInfo::Initialize();
    return previous;
}

void DisplaysManager_NorvikAIO::Enumerate()
{
    std::vector<DisplayInfo> records;
    Platform::DISPLAY_DEVICEW adapter;
    for (DWORD a = 0; Platform::EnumDisplayDevicesW(nullptr, a, &adapter, 0); ++a) {
        Platform::DISPLAY_DEVICEW monitor;
        for (DWORD m = 0; Platform::EnumDisplayDevicesW(adapter.DeviceName.c_str(), m, &monitor, 0); ++m) {
            DisplayInfo record;
            record.displayId = ((m + 1) << 16) ^ (a + 1);
            record.adapterDescription = Platform::Utf16ToUtf8(adapter.DeviceString);
            record.adapterDeviceName = Platform::Utf16ToUtf8(adapter.DeviceName);
            record.adapterDeviceId = Platform::Utf16ToUtf8(adapter.DeviceID);
            record.monitorDeviceId = Platform::Utf16ToUtf8(monitor.DeviceID);
            record.productId = HardwareIdOf(record.monitorDeviceId);
            record.pnpId = record.productId;
            record.monitorName = Platform::Utf16ToUtf8(monitor.DeviceString);
            record.primary = (adapter.StateFlags & Platform::DISPLAY_DEVICE_PRIMARY_DEVICE) != 0;
            record.active = (monitor.StateFlags & Platform::DISPLAY_DEVICE_ACTIVE) != 0;
            record.stateFlags = monitor.StateFlags;
            records.push_back(std::move(record));
        }
    }
    std::lock_guard lock(mutex_);
    records_ = std::move(records);
}

std::uint32_t DisplaysManager_NorvikAIO::ResolveDisplay(std::uint32_t display)
{
    std::vector<DisplayInfo> active;
    GetActiveDisplays(active);
    return DisplayQueries::ResolveDisplay(active, GetCurrentDisplay(), display);
}

std::uint32_t DisplaysManager_NorvikAIO::GetScreenByNumber(std::uint32_t number)
{
    std::vector<DisplayInfo> screens;
    GetScreens(screens);
    return DisplayQueries::GetScreenByNumber(screens, number);
}

bool DisplaysManager_NorvikAIO::GetScreens(std::vector<DisplayInfo>& screens)
{
    std::vector<DisplayInfo> active;
    GetActiveDisplays(active);
    screens = DisplayQueries::GetScreens(active);
    return !screens.empty();
}

bool DisplaysManager_NorvikAIO::SetNativeResolution(std::uint32_t display)
{
    return DisplayModes::SetNativeResolution(*this, display);
}

bool DisplaysManager_NorvikAIO::ShowIdentification() { return DispIdentifyWnd::PostShow(); }

std::string DisplaysManager_NorvikAIO::GetDisplayUid(const DisplayInfo& record, std::string& uid)
{
    uid = (record.productId.empty() ? std::string("Plug & Play Display") : record.productId) + " (" +
          (record.serial.empty() ? std::string("00000000") : record.serial) + ")";
    return uid;
}

std::uint32_t DisplaysManager_NorvikAIO::GetCurrentDisplay()
{
    std::lock_guard lock(mutex_);
    for (const auto& record : records_) {
        if (record.active) {
            return record.displayId;
        }
    }
    return 0;
}

bool DisplaysManager_NorvikAIO::GetDisplayInfo(std::uint32_t display, DisplayInfo& record)
{
    display = ResolveDisplay(display);
    std::lock_guard lock(mutex_);
    for (const auto& candidate : records_) {
        if (candidate.displayId == display) {
            record = candidate;
            return true;
        }
    }
    return false;
}

bool DisplaysManager_NorvikAIO::GetDisplays(bool includeInactive, std::vector<DisplayInfo>& records)
{
    records.clear();
    std::lock_guard lock(mutex_);
    for (const auto& record : records_) {
        if (includeInactive || record.active) {
            records.push_back(record);
        }
    }
    return true;
}

} // namespace Lumira
