/*
 * Builds a display list from Windows' own adapter and monitor enumeration, with EDIDs taken from
 * the registry instead of the hardware. EnumerateDisplays gathers monitor handles, active monitors
 * and registry EDIDs in turn, then joins monitors to EDIDs by output name and registers a
 * CGdiApiDisplay for each match. The finished record travels inside the display, and GetEdidData
 * later reads the EDID back from there. GetCardInfo answers from cardList_, so it has nothing to
 * report until EnumerateDisplays has run.
 */
#include "Vistrel/display/GDIDriver.h"

#include "Vistrel/display/Display.h"
#include "Vistrel/display/DisplayUtilities.h"
#include "Vistrel/display/Enumeration.h"
#include "Vistrel/display/SdkDebugLog.h"
#include "Vistrel/display/VistaDDC.h"

#include <cstring>
#include <memory>

namespace {

constexpr std::size_t kMonitorNumber = 0;
constexpr std::size_t kModelId = 4;
constexpr std::size_t kSerial = 36;
constexpr std::size_t kOutputName = 68;
constexpr std::size_t kTextWidth = 32;

// Clears the whole field and copies at most 31 bytes, so the text stays zero-terminated and
// nothing of an earlier, longer text remains.
void PutText(std::array<BYTE, 232>& record, std::size_t offset, const std::string& text)
{
    std::memset(record.data() + offset, 0, kTextWidth);
    std::memcpy(record.data() + offset, text.data(), std::min(text.size(), kTextWidth - 1));
}

void PutU32(std::array<BYTE, 232>& record, std::size_t offset, DWORD value) { std::memcpy(record.data() + offset, &value, 4); }

// The device name of the monitor's adapter: the text before "\Monitor".
std::string OutputNameOf(const std::string& deviceName)
{
    const auto cut = deviceName.find("\\Monitor");
    return cut == std::string::npos ? deviceName : deviceName.substr(0, cut);
}

// Turns "\\.\DISPLAY1\Monitor0" into "\\.\DISPLAY1". OutputNameOf must give the same result for
// such a name, because EnumerateDisplays joins records to EDIDs by comparing the two.
std::string CutAtLastBackslash(const std::string& deviceName)
{
    const auto cut = deviceName.rfind('\\');
    return cut == std::string::npos ? deviceName : deviceName.substr(0, cut);
}

// Returns the part between the first and second backslash, "ABC1234" for
// "MONITOR\ABC1234\{class}\0001"; everything after the first if there is no second, and an empty
// string if there is none.
std::string ModelIdOf(const std::string& deviceId)
{
    const auto first = deviceId.find('\\');
    if (first == std::string::npos) {
        return {};
    }
    const auto next = deviceId.find('\\', first + 1);
    return deviceId.substr(first + 1, next == std::string::npos ? std::string::npos : next - first - 1);
}

} // namespace

CGDIDriver::CGDIDriver()
{
    driverType_ = 11;
    owner_ = this;
    driverName_ = "GDI API";
}

BOOL CGDIDriver::EnumerateDisplays()
{
    // The containers are filled by appending and inserting below, so results of an earlier run
    // would otherwise mix with this one.
    monitors_.clear();
    adapters_.clear();
    monitorDevices_.clear();
    modelIds_.clear();
    instances_.clear();
    deviceNames_.clear();
    edidByModel_.clear();
    edidList_.clear();
    monitorHandles_.clear();
    // Each run counts the cards anew, so the GPU count does not grow with the runs.
    cardList_.clear();

    // The walk fills what it finds; no monitor leaves the list empty.
    static_cast<void>(Platform::EnumDisplayMonitors(
        nullptr, nullptr,
        [this](HMONITOR monitor, HDC, RECT*, LPARAM) {
            Platform::MONITORINFOEXA info;
            if (Platform::GetMonitorInfoA(monitor, &info)) {
                monitorHandles_.emplace_back(monitor, info);
            }
            return TRUE;
        },
        0));

    std::vector<Platform::DISPLAY_DEVICEA> activeAdapters;
    DWORD adapterCount = 0;
    Platform::DISPLAY_DEVICEA adapter;
    for (DWORD a = 0; Platform::EnumDisplayDevicesA(nullptr, a, &adapter, 0); ++a) {
        // Counted before the mirroring check, so mirroring adapters are included in the number the
        // card list is built from.
        ++adapterCount;
        if (adapter.StateFlags & Platform::DISPLAY_DEVICE_MIRRORING_DRIVER) {
            continue;
        }
        const DWORD n = a + 1;
        Platform::DISPLAY_DEVICEA monitor;
        for (DWORD i = 0; Platform::EnumDisplayDevicesA(adapter.DeviceName.c_str(), i, &monitor, 0); ++i) {
            const DWORD m = i + 1;
            // Stored before the state check, so inactive monitors also take part in the registry
            // EDID lookup further down.
            monitorDevices_.emplace(monitor.DeviceName, monitor);
            const DWORD wanted = Platform::DISPLAY_DEVICE_ACTIVE | Platform::DISPLAY_DEVICE_ATTACHED;
            if ((monitor.StateFlags & wanted) != wanted) {
                continue;
            }
            // The adapter is added once per active monitor, so an adapter driving two monitors
            // appears twice in adapters_.
            activeAdapters.push_back(adapter);
            // Same layout as the port in CEnumeration::enumerateMethod2, adapter low and monitor
            // high: adapter 1, monitor 2 is 0x20001. The lookup there depends on the two formulas
            // agreeing.
            const DWORD displayId = n + 0x10000 * m;
            MonitorRecord record;
            PutU32(record.bytes, kMonitorNumber, m);
            PutText(record.bytes, kModelId, ModelIdOf(monitor.DeviceID));
            PutText(record.bytes, kOutputName, CutAtLastBackslash(monitor.DeviceName));
            PutU32(record.bytes, CGdiApiDisplay::kDisplayIdOffset, displayId);
            monitors_.emplace(displayId, record);
        }
    }

    for (const auto& active : activeAdapters) {
        AdapterOutput output;
        output.adapter = active;
        if (!Platform::EnumDisplaySettingsA(active.DeviceName.c_str(), Platform::ENUM_CURRENT_SETTINGS, &output.settings)) {
            // Without either the mode stays empty, as for a source without one.
            static_cast<void>(Platform::EnumDisplaySettingsA(active.DeviceName.c_str(),
                                                             Platform::ENUM_REGISTRY_SETTINGS, &output.settings));
        }
        if (active.StateFlags & Platform::DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) {
            for (const auto& [handle, info] : monitorHandles_) {
                if (active.DeviceName.find(info.szDevice) != std::string::npos) {
                    output.monitor = handle;
                    output.info = info;
                    break;
                }
            }
            // No handle matched by device name, so the monitor is looked up by the desktop
            // position in the adapter's mode. This is why the settings are read before this block.
            if (!output.monitor) {
                output.monitor = Platform::MonitorFromPoint(output.settings.dmPosition, Platform::MONITOR_DEFAULTTONULL);
                // A source without a monitor keeps an empty record.
                static_cast<void>(Platform::GetMonitorInfoA(output.monitor, &output.info));
            }
        }
        adapters_.push_back(output);
    }

    for (const auto& [name, device] : monitorDevices_) {
        const auto first = device.DeviceID.find('\\');
        if (first == std::string::npos) {
            continue;
        }
        const std::string rest = device.DeviceID.substr(first + 1);
        const auto amp = rest.find('&');
        // The model ends at the first '&', or at the next backslash if there is no '&'. What
        // follows is later compared with the registry's "Driver" value, so "ABC1234\{class}\0001"
        // yields "{class}\0001". The three lists are filled together and share one index.
        const auto split = amp != std::string::npos ? amp : rest.find('\\');
        modelIds_.push_back(rest.substr(0, split));
        instances_.push_back(split == std::string::npos ? std::string() : rest.substr(split + 1));
        deviceNames_.push_back(name);
    }

    for (std::size_t i = 0; i < modelIds_.size(); ++i) {
        std::array<BYTE, 128> edid{};
        // The result is not checked: a failed lookup leaves the block zeroed, and the entry is
        // still added, so the monitor still gets a display.
        EnumerateMonitorRegistryKeys("System\\CurrentControlSet\\Enum\\Display\\" + modelIds_[i], instances_[i], edid.data(),
                                     nullptr);
        edidByModel_.emplace(modelIds_[i], edid);
        edidList_.push_back({OutputNameOf(deviceNames_[i]), edid});
    }

    bool made = false;
    for (auto& [displayId, record] : monitors_) {
        const std::string outputName(reinterpret_cast<const char*>(record.bytes.data() + kOutputName));
        for (const auto& entry : edidList_) {
            if (entry.outputName != outputName) {
                continue;
            }
            char serial[kTextWidth] = {};
            GetEdidSerialNumber(entry.edid.data(), serial, sizeof serial);
            PutText(record.bytes, kSerial, serial);
            std::memcpy(record.bytes.data() + CGdiApiDisplay::kEdidOffset, entry.edid.data(), entry.edid.size());
            auto display = std::make_shared<CGdiApiDisplay>();
            display->SetDriver(this);
            // The serial number and EDID have to be in the record before this call, because
            // GetEdidData later takes the EDID from the display's vendor record, not from
            // monitors_.
            display->SetVendorRecord(record.bytes.data(), CGdiApiDisplay::kRecordSize);
            display->SetDeviceName(outputName);
            DWORD number = 0;
            std::memcpy(&number, record.bytes.data() + kMonitorNumber, sizeof number);
            display->SetDisplayNumber(number);
            AddDisplay(displayId, std::move(display));
            made = true;
        }
    }

    // Creates one card fewer than there are adapters: three adapters give two cards, each with a
    // GpuCount of 2. With a single adapter the list stays empty, and GetCardInfo returns FALSE for
    // any index.
    if (!monitors_.empty() && adapterCount > 1) {
        for (DWORD i = 0; i + 1 < adapterCount; ++i) {
            CardInfo card;
            card.PciID = 0x1002;
            card.ChipID = 0xFACE;
            card.GpuCount = adapterCount - 1;
            cardList_.push_back(card);
        }
    }

    // Done only if it has not been enumerated yet, so unlike the lists above it is not rebuilt on
    // each run.
    if (!vista_->IsEnumerated()) {
        vista_->Enumerate();
    }
    return made ? TRUE : FALSE;
}

BOOL CGDIDriver::GetCardInfo(DWORD index, CardInfo* card)
{
    // Indexes 0 and 1 both mean the first card, and index 2 means entry 1. This serves
    // enumerateMethod2, which asks with 0 for the count and then from 1 upwards.
    const std::size_t entry = index == 0 ? 0 : index - 1;
    if (entry >= cardList_.size()) {
        SdkDebugLog("[CGDIDriver::GetCardInfo] Invalid Card Index(%s): %X\n", "invalid vector subscript",
                    static_cast<unsigned>(entry));
        return FALSE;
    }
    if (!card) {
        return FALSE;
    }
    // Only these three fields are written; the rest of the caller's structure keeps its contents,
    // and on failure all of it does.
    card->PciID = cardList_[entry].PciID;
    card->ChipID = cardList_[entry].ChipID;
    card->GpuCount = static_cast<DWORD>(cardList_.size());
    return TRUE;
}

BOOL CGDIDriver::GetEdidData(CDisplay* display, BYTE* buffer, DWORD* length)
{
    // The caller's buffer must have room for 128 bytes. `length` is only checked and is not
    // changed to the number of bytes copied.
    if (!display || display->GetApiType() != kKindGdi || !buffer || !length || *length < 128) {
        return FALSE;
    }
    std::array<BYTE, CGdiApiDisplay::kRecordSize> record{};
    if (!display->GetVendorRecord(record.data(), CGdiApiDisplay::kRecordSize)) {
        return FALSE;
    }
    std::memcpy(buffer, record.data() + CGdiApiDisplay::kEdidOffset, 128);
    return TRUE;
}
