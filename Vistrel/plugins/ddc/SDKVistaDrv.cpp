/*
 * Reads and writes monitor control codes through the Windows physical-monitor API, and holds the
 * process-wide driver pointer and its user count. Reenumerate opens the physical monitors of each
 * attached display device into monitors_, and FindHandle turns a display id into one of those
 * handles for the other calls. Until the first enumeration the map is empty and those calls return
 * false. The map has no lock, so an enumeration, which destroys the old handles, must not overlap
 * another call.
 */
#include "Vistrel/plugins/ddc/SDKVistaDrv.h"

#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/features/VcpCodes.h"
#include "Vistrel/core/product/IProduct.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/product/IStorage.h"
#include "Vistrel/plugins/ddc/CapabilityList.h"

#include "Vistrel/display/DdcTiming.h"

#include "Platform/core/LastError.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/desktop/Monitors.h"
#include "Platform/display/DisplayDevices.h"
#include "Platform/display/DisplaySettings.h"

#include <vector>

namespace Lumira {

namespace {

// Both fields are atomic because channels on different threads may use them. They are separate,
// though: reading the pointer does not raise the count.
struct SharedDriverState {
    std::atomic<ISdkAPI*> driver{nullptr};
    std::atomic<std::int32_t> users{0};
};

// Local statics are built on first use, so other static objects can call this during start-up. The
// second one registers the reset once, after `state` exists; the comma expression merely gives it
// a value.
SharedDriverState& Shared()
{
    static SharedDriverState state;
    static const bool registered = (Platform::RegisterProcessReset([] {
                                        state.driver.store(nullptr);
                                        state.users.store(0);
                                    }),
                                    true);
    (void)registered;
    return state;
}

void Pause() { DdcTiming::Wait(DdcTiming::kMonitorApiPauseMs); }

} // namespace

ISdkAPI* GetSharedDriver() { return Shared().driver.load(); }
// Stores the pointer without taking ownership; the owner must clear it before the driver goes.
void SetSharedDriver(ISdkAPI* driver) { Shared().driver.store(driver); }
std::atomic<std::int32_t>& DriverUserCount() { return Shared().users; }

SDKVistaDrv::SDKVistaDrv(IProduct* product) : product_(product) {}

SDKVistaDrv::~SDKVistaDrv() { ReleaseMonitors(); }

// For 0x00020003 the device is 3 and n is 2, giving the second monitor in that device's list. A
// device with a single monitor ignores the high half; with several, a high half of 0 or beyond the
// list gives null.
HANDLE SDKVistaDrv::FindHandle(std::uint32_t display) const
{
    const auto found = monitors_.find(static_cast<std::int32_t>(display & 0xFFFF));
    if (found == monitors_.end() || found->second.empty()) {
        return nullptr;
    }
    const auto& list = found->second;
    if (list.size() == 1) {
        return list.front().hPhysicalMonitor;
    }
    const std::uint32_t n = display >> 16;
    if (n < 1 || n > list.size()) {
        return nullptr;
    }
    return list[n - 1].hPhysicalMonitor;
}

bool SDKVistaDrv::SetVCP(std::uint32_t display, std::int32_t code, std::int32_t value)
{
    const auto handle = FindHandle(display);
    if (handle == nullptr) {
        return false;
    }
    // The result is kept so that the pause follows a failed write as well as a good one. Only the
    // low byte of the code is sent.
    const bool done = Platform::SetVCPFeature(handle, static_cast<BYTE>(code),
                                              static_cast<DWORD>(value)) != FALSE;
    Pause();
    return done;
}

// Without a handle the outputs keep their old values; after a failed read they are 0. The API
// reports no minimum, so that is 0 even on success.
bool SDKVistaDrv::GetVCP(std::uint32_t display, std::int32_t code, std::int32_t& minimum, std::int32_t& maximum,
                         std::int32_t& current)
{
    const auto handle = FindHandle(display);
    if (handle == nullptr) {
        return false;
    }
    minimum = 0;
    maximum = 0;
    current = 0;
    DWORD now = 0;
    DWORD most = 0;
    const bool done = Platform::GetVCPFeatureAndVCPFeatureReply(handle, static_cast<BYTE>(code), nullptr,
                                                                &now, &most) != FALSE;
    if (done) {
        current = static_cast<std::int32_t>(now);
        maximum = static_cast<std::int32_t>(most);
    }
    Pause();
    return done;
}

bool SDKVistaDrv::GetCapabilities(std::uint32_t display, std::string& text)
{
    const auto handle = FindHandle(display);
    if (handle == nullptr) {
        return false;
    }
    // The length is asked for first because it sizes the buffer. On any failure `text` is left
    // unchanged.
    DWORD length = 0;
    if (!Platform::GetCapabilitiesStringLength(handle, &length) || length == 0) {
        return false;
    }
    std::vector<char> buffer(length);
    const bool done = Platform::CapabilitiesRequestAndCapabilitiesReply(handle, buffer.data(), length) != FALSE;
    if (done) {
        // Only what arrived, up to its terminator: a reply without one ends at the buffer's end.
        text = std::string(TerminatedText(buffer.data(), buffer.size()));
    }
    Pause();
    return done;
}

// The answer is the same for any display, and `size` is left as the caller set it.
bool SDKVistaDrv::GetDriverInfo(std::uint32_t, SdkDriverInfo& info)
{
    info.name = "Vista API";
    info.kind = 3;
    info.number = 1571;
    return true;
}

// The driver owns these handles, and each must be destroyed before its entry is dropped.
void SDKVistaDrv::ReleaseMonitors()
{
    for (auto& [number, list] : monitors_) {
        for (const auto& monitor : list) {
            Platform::DestroyPhysicalMonitor(monitor.hPhysicalMonitor);
        }
    }
    monitors_.clear();
}

bool SDKVistaDrv::Reenumerate()
{
    ReleaseMonitors();
    Platform::DISPLAY_DEVICEW device;
    for (DWORD i = 0; Platform::EnumDisplayDevicesW(nullptr, i, &device, Platform::EDD_GET_DEVICE_INTERFACE_NAME); ++i) {
        // Detached devices are skipped but still use up their index, so device numbers can have
        // gaps.
        if ((device.StateFlags & Platform::DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) == 0) {
            continue;
        }
        Platform::DEVMODEW mode;
        // Without a mode the point is the origin, and the monitor lookup below falls back to the nearest.
        static_cast<void>(
            Platform::EnumDisplaySettingsW(device.DeviceName.c_str(), Platform::ENUM_CURRENT_SETTINGS, &mode));
        // One pixel in from the device's top left corner, so the point lies on that display and
        // not on a neighbour's edge.
        const auto monitor = Platform::MonitorFromPoint({mode.dmPosition.x + 1, mode.dmPosition.y + 1},
                                                        Platform::MONITOR_DEFAULTTONEAREST);
        DWORD count = 0;
        if (!Platform::GetNumberOfPhysicalMonitorsFromHMONITOR(monitor, &count)) {
            continue;
        }
        std::vector<Platform::PHYSICAL_MONITOR> list(count);
        if (!Platform::GetPhysicalMonitorsFromHMONITOR(monitor, count, list.data())) {
            DebugPrintW("Failed to call [GetPhysicalMonitorsFromHMONITOR]. Error code = %d.\n", static_cast<int>(Platform::GetLastError()));
            continue;
        }
        // The key is the index plus one, matching the low half of a display id: attached devices
        // at indexes 0 and 2 become 1 and 3. A device that failed above has no entry, and
        // FindHandle gives null for it.
        monitors_.try_emplace(static_cast<std::int32_t>(i + 1), std::move(list));
    }
    if (!monitors_.empty()) {
        // Set once and never cleared, so HasMonitors stays true even if a later enumeration finds
        // none.
        hasMonitors_ = true;
    }
    // Must follow the filling of monitors_, since it reads the monitors through GetVCP.
    RecordDdcSupport();
    return true;
}

void SDKVistaDrv::RecordDdcSupport()
{
    auto* display = PluginAs<IDisplay>(product_, PluginIds::Displays);
    if (display == nullptr) {
        return;
    }
    auto* storage = dynamic_cast<IStorage*>(product_);
    std::vector<DisplayInfo> records;
    display->GetActiveDisplays(records);
    for (const auto& record : records) {
        // These pauses come on top of the one inside GetVCP, giving the monitor extra time around
        // the version read.
        Pause();
        std::int32_t minimum = 0;
        std::int32_t maximum = 0;
        std::int32_t current = 0;
        // A monitor that does not answer leaves 0: no DDC/CI.
        static_cast<void>(GetVCP(record.displayId, VcpCode::VcpVersion, minimum, maximum, current));
        Pause();
        if (storage == nullptr) {
            continue;
        }
        std::string uid;
        display->GetDisplayUid(record, uid);
        // A version reply of 0x0201 stores 1; a monitor without a handle or an answer leaves
        // `current` at 0 and stores 0, replacing an earlier 1.
        storage->SetDword(IStorage::UserHive, "ddc_support", IsDdcVersion(current) ? 1 : 0, uid);
    }
}

} // namespace Lumira
