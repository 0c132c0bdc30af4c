/*
 * Lists Windows' monitors with their registry EDIDs, asks one driver for the EDIDs of its
 * displays, pairs the two by comparing bytes and stores the outcome in the shared display cache.
 * Enumerate fixes the order: GetDisplayMonitorInfo fills monitorList_ and may change the per-card
 * limit, and enumerateMethod2 relies on both. A display without a match goes to
 * CheckSupportedMethod, which needs edid_ and card_ already set for that display. Once the cache
 * is marked valid, later calls return its stored count without asking the driver.
 */
#include "Vistrel/display/Enumeration.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"
#include "Platform/desktop/Monitors.h"
#include "Platform/display/DisplayDevices.h"
#include "Platform/registry/Registry.h"
#include "Vistrel/core/features/VcpCodes.h"
#include "Vistrel/display/Caching.h"
#include "Vistrel/display/DdcTiming.h"
#include "Vistrel/display/DisplayCacheLayout.h"
#include "Vistrel/display/Display.h"
#include "Vistrel/display/DisplaySystem.h"
#include "Vistrel/display/Driver.h"
#include "Vistrel/display/SdkDebugLog.h"
#include "Vistrel/display/TraceLog.h"

#include <algorithm>
#include <atomic>
#include <cstring>

using namespace DisplayCache;

namespace {

// Only a starting value: whether a match was found is decided by the `associated` pointer, not by
// comparing with this.
constexpr DWORD kNoAssociation = 0xFFFF;
constexpr const char* kMonitorEnumRoot = "System\\CurrentControlSet\\Enum\\Display\\";

// Holds the process-wide monitor limit in a function-local static, so it is constructed on first
// use. GetDisplayMonitorInfo writes it and enumerateMethod2 reads it through MonitorsPerCard.
std::atomic<unsigned>& PerCard()
{
    static std::atomic<unsigned> perCard{5};
    // The comma expression turns the registration into a static initialiser, so the reset callback
    // is registered once however often PerCard is called.
    static const bool registered = (Platform::RegisterProcessReset([] { perCard = 5; }), true);
    (void)registered;
    return perCard;
}

bool Contains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

void WriteEdid(std::uint8_t* record, const BYTE* edid) { std::memcpy(record + kEdid, edid, kEdidSize); }

void WriteCard(std::uint8_t* record, const CardInfo& card) { std::memcpy(record + kCardInfo, &card, sizeof card); }

void WriteEntry(std::uint8_t* record, const MonitorInfoEntry& entry)
{
    WriteText(record, kAdapterDescription, entry.adapterDescription);
    WriteText(record, kAdapterDeviceId, entry.adapterDeviceId);
    WriteText(record, kMonitorDeviceName, entry.monitorDeviceName);
    WriteText(record, kMonitorDescription, entry.monitorDescription);
    WriteText(record, kAdapterDeviceName, entry.adapterDeviceName);
}

// Returns an empty string when the value cannot be read, so callers cannot tell a missing value
// from an empty one. The buffer has one zero byte beyond `room`, and strnlen stops at `size`, so
// registry data without a terminator is still handled.
std::string ReadRegistryText(HKEY key, const char* name, DWORD room)
{
    std::vector<BYTE> data(room + 1, 0);
    DWORD size = room;
    if (Platform::RegQueryValueExA(key, name, nullptr, data.data(), &size) != ERROR_SUCCESS) {
        return {};
    }
    const char* text = reinterpret_cast<const char*>(data.data());
    return std::string(text, strnlen(text, size));
}

} // namespace

unsigned MonitorsPerCard() { return PerCard(); }

CEnumeration::CEnumeration(CLumiraDisplaySystem* system) : system_(system) {}

// Call this before Enumerate: the count selects between per-vendor totals and the single-vendor
// path, and the flag switches off the orphan workaround at the end of enumerateMethod2.
void CEnumeration::SetVendorCount(DWORD count, bool multipleVendors)
{
    vendorCount_ = count;
    multipleVendors_ = multipleVendors;
}

int CEnumeration::CopyMonitorList(std::vector<MonitorListEntry>& target) const
{
    target = monitorList_;
    return 1;
}

// Returns the number of displays found so far, or 0 without an initialised cache. The cache is
// marked valid only when the result is good enough to keep; until then each call enumerates again,
// which lets the caller try one driver after another.
DWORD CEnumeration::Enumerate(CDriver* driver)
{
    const auto cache = GetDisplayCache();
    if (!cache || !cache->IsInitialised()) {
        return 0;
    }
    if (cache->IsValid()) {
        return cache->DisplayCount();
    }
    // Must run before enumerateMethod2, which matches against the monitorList_ built here.
    GetDisplayMonitorInfo(driver);
    const DWORD monitorCount = static_cast<DWORD>(Platform::GetSystemMetrics(Platform::SM_CMONITORS));
    if (vendorCount_ > 1) {
        const DWORD n = enumerateMethod2(driver);
        // Each total is assigned, not added to, so trying a driver of the same group again
        // replaces its earlier count. A driver type outside these cases leaves the totals as they
        // were.
        switch (driver ? driver->GetDriverType() : 0) {
        case 6: case 12: case 13: intelTotal_ = n; break;
        case 10: nvidiaTotal_ = n; break;
        case 11: amdTotal_ = n; break;
        default: break;
        }
        const DWORD sum = intelTotal_ + amdTotal_ + nvidiaTotal_;
        // With two Windows monitors, a first driver that finds one gives sum 1 and the cache stays
        // not valid; a second driver from another group that finds one gives sum 2, and the cache
        // is completed.
        if (sum >= monitorCount) {
            cache->SetDisplayCount(sum);
            cache->SetValid(true);
        }
        return sum;
    }
    const DWORD n = enumerateMethod2(driver);
    DWORD added = 0;
    // The driver accounted for fewer displays than Windows reports, so the remaining records are
    // filled from Windows' own data and the registry EDID.
    if (n < monitorCount) {
        for (DWORD k = 0; k < kRecordCount && added < monitorCount; ++k) {
            const MonitorInfoEntry& slot = monitorTable_[k];
            if (slot.monitorDeviceName.empty()) {
                continue;
            }
            std::uint8_t* record = cache->Record(k);
            const std::string recorded = ReadText(record, kMonitorDeviceName);
            // Only a record without a monitor name is filled, so what enumerateMethod2 stored from
            // the hardware is not overwritten.
            if (recorded.empty()) {
                WriteText(record, kMonitorDeviceName, slot.monitorDeviceName);
                WriteText(record, kMonitorDescription, slot.monitorDescription);
                WriteText(record, kAdapterDeviceId, slot.adapterDeviceId);
                WriteText(record, kAdapterDescription, slot.adapterDescription);
                WriteEdid(record, slot.registryEdid.data());
                record[kEnumerated] = 1;
                ++added;
            } else if (recorded == slot.monitorDeviceName && record[kDdcFlag] != 1) {
                ++added;
            }
        }
    }
    const DWORD total = n + added;
    // A total of zero leaves the cache not valid, so the next call enumerates again instead of
    // returning a stored zero.
    if (total != 0) {
        cache->SetDisplayCount(total);
        cache->SetValid(true);
    }
    return total;
}

// Rebuilds monitorList_ and monitorTable_ from scratch by walking adapters and, under each, its
// monitors. The driver argument is not used, and the function returns 1 even when nothing was
// found.
int CEnumeration::GetDisplayMonitorInfo(CDriver*)
{
    const auto cache = GetDisplayCache();
    monitorTable_.fill(MonitorInfoEntry{});
    monitorList_.clear();
    TraceDetail(5, "Entering GetDisplayMonitorInfo\n");
    Platform::DISPLAY_DEVICEA adapter;
    // The bound keeps a + 1 at 9 or below, inside the 14-entry monitorTable_ that is indexed with
    // it further down.
    for (DWORD a = 0; a < 9 && Platform::EnumDisplayDevicesA(nullptr, a, &adapter, 0); ++a) {
        TraceDetail(5, "Found graphics adapter at index %d [%s, %s, %s].\n", static_cast<int>(a), adapter.DeviceName.c_str(),
                    adapter.DeviceString.c_str(), adapter.DeviceID.c_str());
        Platform::DISPLAY_DEVICEA monitor;
        for (DWORD m = 0; Platform::EnumDisplayDevicesA(adapter.DeviceName.c_str(), m, &monitor, 0); ++m) {
            TraceDetail(5, "Found monitor at index %d [%s, %s, %s].\n", static_cast<int>(m), monitor.DeviceName.c_str(),
                        monitor.DeviceString.c_str(), monitor.DeviceID.c_str());
            // Written before the state checks, so an adapter's name reaches its record even if its
            // monitors are then skipped. Records are numbered from 1 here, and adapters past the
            // eighth get none.
            if (std::uint8_t* record = cache ? cache->Record(a + 1) : nullptr; record && a + 1 <= 8) {
                WriteText(record, kAdapterDeviceName, adapter.DeviceName);
            }
            DWORD flags = monitor.StateFlags;
            // On this adapter the active and attached flags are forced on, unless the monitor's
            // text contains "Default", so that the two checks below let the monitor through. The
            // per-card limit is shared by all adapters: the last matching one seen decides it, and
            // others leave it alone.
            if (Contains(adapter.DeviceString, "Intel") && Contains(adapter.DeviceString, "82865")) {
                if (!Contains(monitor.DeviceString, "Default")) {
                    flags |= Platform::DISPLAY_DEVICE_ACTIVE | Platform::DISPLAY_DEVICE_ATTACHED;
                }
                PerCard() = 3;
            } else if (Contains(adapter.DeviceString, "ATI") || Contains(adapter.DeviceString, "AMD") ||
                       Contains(adapter.DeviceString, "Radeon")) {
                PerCard() = 16;
            }
            if (!(flags & Platform::DISPLAY_DEVICE_ACTIVE)) {
                TraceDetail(5, "Monitor isn't attached to a desktop.\n");
                continue;
            }
            if (!(flags & Platform::DISPLAY_DEVICE_ATTACHED)) {
                TraceDetail(5, "Monitor isn't DISPLAY_DEVICE_MULTI_DRIVER.\n");
                continue;
            }
            // The slot is per adapter, so a second active monitor on the same adapter replaces the
            // first one here. monitorList_ receives a copy for each monitor and keeps both.
            MonitorInfoEntry& slot = monitorTable_[a + 1];
            slot = MonitorInfoEntry{};
            slot.adapterDescription = adapter.DeviceString;
            slot.adapterNumber = a + 1;
            slot.adapterDeviceId = adapter.DeviceID;
            std::string id = monitor.DeviceID;
            // Splits the device ID at its first two backslashes: "MONITOR\ABC1234\{class}\0001"
            // gives model "ABC1234" and driver value "{class}\0001". The model names the registry
            // key and the driver value picks the instance below it. Without a second backslash the
            // driver value is empty, which accepts the first instance that opens.
            const auto first = id.find('\\');
            id = first == std::string::npos ? std::string() : id.substr(first + 1);
            const auto next = id.find('\\');
            const std::string driverValue = next == std::string::npos ? std::string() : id.substr(next + 1);
            std::string model = next == std::string::npos ? id : id.substr(0, next);
            if (const auto amp = model.find('&'); amp != std::string::npos) {
                model.resize(amp);
            }
            TraceDetail(5, "Driver value for this monitor is \"%s\".\n", driverValue.c_str());
            // The result is not checked: if the lookup fails, registryEdid keeps its initial
            // contents and the description stays empty, yet the monitor is still listed.
            EnumerateMonitorRegistryKeys(kMonitorEnumRoot + model, driverValue, slot.registryEdid.data(), &slot.monitorDescription);
            slot.monitorDeviceName = monitor.DeviceName;
            slot.adapterDeviceName = adapter.DeviceName;
            // Byte 19 is the EDID revision. Revision 4 is stored as 3 here, and enumerateMethod2
            // lowers the driver's copy the same way, so both sides of the byte comparison agree.
            if (slot.registryEdid[19] == 4) {
                slot.registryEdid[19] = 3;
            }
            monitorList_.push_back({a + 1, slot});
        }
    }
    // The table is rebuilt without gaps and in list order: monitorList_[0] goes to
    // monitorTable_[1], and so on. Index 0 stays empty, and monitors beyond the table's end are
    // dropped from it but remain in the list.
    monitorTable_.fill(MonitorInfoEntry{});
    for (std::size_t i = 0; i < monitorList_.size() && i + 1 < monitorTable_.size(); ++i) {
        monitorTable_[i + 1] = monitorList_[i].entry;
    }
    return 1;
}

// Probes each card and monitor position the driver may have and returns how many displays were
// newly recorded or accepted as orphans. It returns 0 without a driver, an initialised cache, a
// display system or a GPU.
DWORD CEnumeration::enumerateMethod2(CDriver* driver)
{
    TraceDetail(5, "Entering EnumerateMethod2\n");
    TraceDetail(5, "Beginning hardware enumeration \n");
    if (!driver) {
        TraceMain(0, "ERROR - Driver not available, in CEnumeration::enumerateMethod2\n");
        return 0;
    }
    const auto cache = GetDisplayCache();
    if (!cache || !cache->IsInitialised() || !system_) {
        return 0;
    }
    card_ = CardInfo{};
    // Card index 0 is asked first just to learn GpuCount; the loop further down then asks for each
    // card from 1 upwards.
    driver->GetCardInfo(0, &card_);
    const DWORD gpuCount = card_.GpuCount;
    cache->SetGpuCount(gpuCount);
    TraceMain(0, "No of GPUs found %d\n", static_cast<int>(gpuCount));
    TraceMain(0, "\n");
    for (DWORD i = 1; i <= gpuCount; ++i) {
        TraceMain(0, "Card#%X\n", i);
        TraceMain(0, "BaseAddress:0x%X\n", card_.BaseAddress);
        TraceMain(0, "ChipID:0x%X\n", card_.ChipID);
        TraceMain(0, "Flags:0x%X\n", card_.Flags);
        TraceMain(0, "Func No:0x%X\n", card_.FuncNo);
        TraceMain(0, "IOBase:0x%X\n", card_.IOBase);
        TraceMain(0, "PciID:0x%X\n", card_.PciID);
        TraceMain(0, "SubID:0x%X\n", card_.SubID);
        TraceMain(0, "\n");
    }
    TraceMain(0, "Begin EDID Query\n");
    if (gpuCount == 0) {
        return 0;
    }
    TraceDetail(5, "The number of graphics cards is %d.\n", static_cast<int>(gpuCount));
    const DWORD monitorCount = static_cast<DWORD>(Platform::GetSystemMetrics(Platform::SM_CMONITORS));
    DWORD supported = 0;
    // Displays are keyed by their driver's kind, so every driver's displays are found.
    const DisplayKey kind = static_cast<DisplayKey>(driver->GetDriverKind()) << 32;
    for (DWORD c = 1; c <= gpuCount; ++c) {
        TraceDetail(5, "Querying card #%d.\n", static_cast<int>(c));
        driver->GetCardInfo(c, &card_);
        TraceMain(0, "Display Number returned by System: 0x%x\n", monitorCount);
        for (DWORD m = 1; m <= MonitorsPerCard(); ++m) {
            TraceDetail(5, "Querying monitor #%d.\n", static_cast<int>(m));
            // The card number sits in the low 16 bits and the monitor number above them, so card
            // 1, monitor 2 is 0x20001. Combined with the driver's kind in the upper 32 bits, this
            // is the key under which the display was registered.
            const DWORD port = c + 0x10000 * m;
            TraceDetail(5, "Using Port: 0x%x\n", port);
            // edid_ is a member because CheckSupportedMethod reads it as well; clearing it keeps
            // the previous position's bytes out of this one.
            edid_.fill(0);
            TraceMain(0, "Querying EDID for 0x%x\n", port);
            CDisplay* display = system_->FindDisplay(kind | port);
            if (!display) {
                continue;
            }
            std::array<BYTE, 1000> read{};
            DWORD length = static_cast<DWORD>(read.size());
            if (!driver->GetEdidData(display, read.data(), &length)) {
                TraceDetail(5, "No EDID for this monitor\n");
                TraceMain(0, "No EDID \n");
                continue;
            }
            TraceDetail(5, "Found EDID for this monitor\n");
            // Only the first 128 bytes, the base block, are kept; extension blocks in the larger
            // read buffer play no part in matching.
            std::memcpy(edid_.data(), read.data(), edid_.size());
            // Taken before the loop below may lower the revision from 4 to 3, so the cache can
            // still be told what the monitor itself reported.
            const BYTE reportedRevision = edid_[19];
            TraceMainHexDump(256, read.data());

            // Each display is matched on its own: an earlier display's association does not carry over.
            DWORD association = kNoAssociation;
            const MonitorListEntry* associated = nullptr;
            for (std::size_t t = 0; t < monitorList_.size(); ++t) {
                const auto& entry = monitorList_[t].entry;
                if (edid_[19] == 4 && entry.registryEdid[19] == 3) {
                    edid_[19] = 3;
                }
                // All 128 bytes must agree, and the first equal entry wins. The zero check matters
                // because a monitor whose registry EDID could not be read holds zeros, and an
                // empty driver block would otherwise match it.
                if (edid_ == entry.registryEdid && edid_ != zeroBlock_) {
                    association = static_cast<DWORD>(t);
                    associated = &monitorList_[t];
                    display->SetDisplayIndex(association);
                    display->SetDeviceName(entry.adapterDeviceName);
                    TraceDetail(5, "Association success. Display number for this monitor is %d\n", static_cast<int>(t));
                    break;
                }
            }
            bool isSupported = false;
            if (associated) {
                // A position of 9 or more has no record.
                if (std::uint8_t* record = cache->Record(association)) {
                    // A record that is already enumerated is kept as it is and not counted again
                    // in `supported`.
                    if (record[kEnumerated]) {
                        TraceDetail(5, "This display has already been enumerated.\n");
                    } else {
                        WriteEdid(record, edid_.data());
                        WriteU32(record, kPort, port);
                        WriteCard(record, card_);
                        WriteEntry(record, associated->entry);
                        record[kEnumerated] = 1;
                        cache->SetReportedEdidRevision(association, reportedRevision);
                        isSupported = true;
                        TraceDetail(5, "AETMA: PortToUse: 0x%x DisplayNum: %d\n", port, static_cast<int>(association));
                    }
                }
            } else if (orphanIndex_ <= 8) {
                // orphanIndex_ goes in by reference because a duplicate lowers it by one. With
                // index 6 and a display equal to record 5, it becomes 5 inside and 6 again after
                // the increment, so no record is used up. A failed check leaves the index alone,
                // and the next orphan reuses the same record. Orphans stop after record 8.
                const bool ok = CheckSupportedMethod(display, port, orphanIndex_);
                TraceDetail(5, "Orphan: Port: 0x%x Orphan: 0x%x\n", port, orphanIndex_);
                if (ok) {
                    cache->SetReportedEdidRevision(display->GetDisplayIndex(), reportedRevision);
                    ++orphanIndex_;
                    isSupported = true;
                }
            }
            if (isSupported) {
                TraceDetail(5, "DDC/CI supported for this monitor\n");
                ++supported;
            } else {
                TraceDetail(5, "DDC/CI not supported for this monitor\n");
            }
        }
    }
    // Tells readers of the cache which of the records up to Windows' monitor count have no
    // enumerated display behind them; the second bound keeps the index inside the cache.
    for (DWORD j = 1; j <= monitorCount && j < kRecordCount; ++j) {
        std::uint8_t* record = cache->Record(j);
        if (!record[kEnumerated]) {
            record[kPresentNotEnumerated] = 1;
        }
    }
    TraceDetail(5, "Leaving EnumerateMethod2\n");
    TraceMain(0, "End Edid Query\n");
    TraceDetail(5, " AtLeastOneMonitorIsSupported : %d\n", static_cast<int>(supported));
    // When the only supported display of a single-vendor system came in as an orphan, its record
    // is moved from 5 to 1. An orphanIndex_ above 5 shows that at least one orphan was accepted;
    // the member is not reset between runs.
    if (!multipleVendors_ && supported == 1 && orphanIndex_ > 5) {
        SdkDebugLog("[CEnumeration::enumerateMethod2] Orphan display workaround\n");
        std::memcpy(cache->Record(1), cache->Record(5), kRecordSize);
        std::memset(cache->Record(5), 0, kRecordSize);
    }
    return supported;
}

// Records an unmatched display at orphanIndex and tests whether it answers DDC/CI. True means
// accepted, including a display already known, in which case no new probe is made. edid_ and card_
// must belong to this display when it is called.
bool CEnumeration::CheckSupportedMethod(CDisplay* display, DWORD port, DWORD& orphanIndex)
{
    const auto cache = GetDisplayCache();
    std::uint8_t* record = cache ? cache->Record(orphanIndex) : nullptr;
    if (!record || !display) {
        return false;
    }
    if (record[kEnumerated] && record[kDdcFlag]) {
        TraceDetail(5, "This display has already been enumerated.\n");
        return true;
    }
    if (orphanIndex > 5) {
        // Looks for the same EDID among the orphans recorded so far, from record 5 up to but not
        // including the current index. A hit gives back one index step, which the caller's
        // increment then restores.
        for (DWORD i = 5; i < orphanIndex; ++i) {
            const std::uint8_t* earlier = cache->Record(i);
            if (earlier[kEnumerated] == 1 && std::memcmp(earlier + kEdid, edid_.data(), kEdidSize) == 0) {
                --orphanIndex;
                return true;
            }
        }
    }
    // The record is filled before the probe, so it stays marked as enumerated with these texts
    // even when the display does not answer.
    WriteEdid(record, edid_.data());
    WriteU32(record, kPort, port);
    WriteCard(record, card_);
    WriteText(record, kAdapterDescription, "n/a");
    WriteText(record, kAdapterDeviceId, "No Windows Info Availalbe");
    WriteText(record, kMonitorDeviceName, "No Windows Info Available");
    WriteText(record, kMonitorDescription, "Hot Plugged Monitor");
    record[kEnumerated] = 1;
    // The orphan's own record carries its DDC/CI flag.
    display->SetDisplayIndex(orphanIndex);
    const DWORD index = display->GetDisplayIndex();
    TraceDetail(5, "CurrentDisplay %d\n", static_cast<int>(index));
    TraceDetail(5, "Entering CheckSupportedMethod\n");
    // Set for the duration of the probe, then replaced by the real result after the loop, so a
    // failed probe leaves 0.
    record[kDdcFlag] = 1;
    bool ok = false;
    for (int pass = 0; pass < DdcTiming::kVersionCheckPasses; ++pass) {
        DWORD type = 0, maximum = 0, current = 0;
        // A failed read leaves current 0, which is no MCCS version.
        static_cast<void>(display->GetVCPFeature(Lumira::VcpCode::VcpVersion, &type, &maximum, &current));
        TraceDetail(5, "Querying monitor version [pass #%d]. \n", pass);
        TraceDetail(5, "Got monitor version range [current = %d, min = %d, max = %d].\n", static_cast<int>(current),
                    static_cast<int>(type), static_cast<int>(maximum));
        // The MCCS version has its major number in the high byte, so 256 to 1023 accepts majors 1
        // to 3: version 2.1 reads as 0x0201, which is 513. Anything else, including a failed read,
        // waits and tries again until the passes run out.
        if (current >= 256 && current <= 1023) {
            ok = true;
            break;
        }
        DdcTiming::Wait(DdcTiming::kVersionCheckGapMs);
    }
    record[kDdcFlag] = ok ? 1 : 0;
    return ok;
}

// True does not mean that an EDID was found: the output buffer is left untouched when no instance
// matches, so callers should pass one that is already zeroed. Either output pointer may be null,
// and that part is then skipped.
bool EnumerateMonitorRegistryKeys(const std::string& modelKey, const std::string& driverValue, BYTE* edid,
                                  std::string* description)
{
    TraceDetail(5, "Beginning enumeration of monitor Registry keys\n");
    if (modelKey.empty()) {
        return false;
    }
    TraceDetail(5, "Primary monitor key is \"%s\"\n", modelKey.c_str());
    HKEY key = nullptr;
    if (Platform::RegOpenKeyEx(HKEY_LOCAL_MACHINE, modelKey, &key) != ERROR_SUCCESS) {
        TraceDetail(5, "Failed to open primary monitor key.\n");
        return false;
    }
    DWORD subKeys = 0;
    if (Platform::RegQueryInfoKey(key, &subKeys, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
        TraceDetail(5, "Failed to get number of monitor subkeys.\n");
        Platform::RegCloseKey(key);
        return false;
    }
    TraceDetail(5, "Number of monitor subkeys is %d\n", static_cast<int>(subKeys));
    // Walks from the last subkey to the first; with three subkeys it visits 2, 1, 0. The decrement
    // inside the condition keeps the unsigned index from wrapping in the body and handles a count
    // of zero.
    for (DWORD i = subKeys; i-- > 0;) {
        std::string name;
        if (Platform::RegEnumKeyEx(key, i, &name, 260) != ERROR_SUCCESS) {
            continue;
        }
        TraceDetail(5, "Subkey %d is \"%s\".\n", static_cast<int>(i + 1), name.c_str());
        HKEY instance = nullptr;
        if (Platform::RegOpenKeyEx(key, name, &instance) != ERROR_SUCCESS) {
            continue;
        }
        const std::string driver = ReadRegistryText(instance, "Driver", 1000);
        TraceDetail(5, "Driver value is \"%s\".\n", driver.c_str());
        // An empty driverValue skips the comparison, so the first instance that opens is taken.
        // Each `continue` past this point has to close the instance key first.
        if (!driverValue.empty() && !Platform::EqualsIgnoreCase(driverValue, driver)) {
            TraceDetail(5, "Driver value doesn't match Registry value.\n");
            Platform::RegCloseKey(instance);
            continue;
        }
        if (description) {
            *description = ReadRegistryText(instance, "DeviceDesc", 300);
            TraceDetail(5, "Got device description from Registry.\n");
        }
        Platform::RegCloseKey(instance);
        HKEY parameters = nullptr;
        // The instance has already been identified, so a missing subkey ends the search instead of
        // moving on to another instance. The break still reaches the close of the outer key.
        if (Platform::RegOpenKeyEx(key, name + "\\Device Parameters", &parameters) != ERROR_SUCCESS) {
            TraceDetail(5, "Failed to open 'Device Parameters' key.\n");
            break;
        }
        if (edid) {
            // Clearing first means a registry value shorter than 128 bytes ends up zero-padded.
            std::memset(edid, 0, kEdidSize);
            std::vector<BYTE> data(kEdidSize);
            DWORD size = 0;
            // The first query has no buffer and only asks for the size; the second reads the data.
            // At least one byte is allocated so that data() is a usable pointer even for an empty
            // value.
            if (Platform::RegQueryValueEx(parameters, "EDID", nullptr, nullptr, &size) == ERROR_SUCCESS) {
                data.resize(std::max<DWORD>(size, 1));
                if (Platform::RegQueryValueEx(parameters, "EDID", nullptr, data.data(), &size) == ERROR_SUCCESS) {
                    // Caps the copy at the caller's 128 bytes; an EDID of 256 bytes with an
                    // extension keeps just its base block.
                    const DWORD copied = std::min<DWORD>(size, kEdidSize);
                    std::memcpy(edid, data.data(), copied);
                    TraceDetail(5, "Got EDID from Registry.\n");
                    TraceDetailHexDump(copied, edid);
                }
            }
        }
        Platform::RegCloseKey(parameters);
        break;
    }
    Platform::RegCloseKey(key);
    return true;
}
