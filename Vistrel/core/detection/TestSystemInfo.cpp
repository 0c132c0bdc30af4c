/*
 * Works out what kind of computer and display the program runs on, by matching adapter and panel
 * ids, DDC answers, monitor names and the WMI brightness instance name. Some platform questions
 * walk the adapters directly, while the display questions read the displays plug-in's records
 * through a DisplayProbe. Initialize loads the stored system type and internal display uid, or
 * failing a uid searches for that display and stores what it finds. Once known, the uid alone
 * decides IsAllInOnePanel, on which the choice of the product display rests. Answers kept between
 * calls are process-wide: atomics, and the uid behind a mutex.
 */
#include "Vistrel/core/detection/TestSystemInfo.h"

#include "Vistrel/core/detection/DetectionLists.h"
#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/features/IDdc.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/features/IWmiBrightness.h"
#include "Vistrel/core/features/VcpCodes.h"
#include "Vistrel/core/plugins/IPlugin.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/product/App.h"
#include "Vistrel/core/product/IProduct.h"
#include "Vistrel/core/product/IStorage.h"
#include "Vistrel/core/system/StringUtilities.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"
#include "Platform/display/DisplayDevices.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/IniFile.h"
#include "Platform/files/KnownFolders.h"
#include "Platform/files/WindowsPath.h"

#include "Tarnel/lists/PlatformEvidencePlaces.h"
#include "Tarnel/lists/PlatformLists.h"

#include <atomic>
#include <mutex>
#include <span>
#include <vector>

namespace Lumira {

namespace {

// Not part of IsInternalTechnology: IsInternalConnection accepts this value as internal, while
// IsAllInOnePanel asks for further evidence.
constexpr std::int32_t ExternalDisplayPort = 10;

// Three states: -1 not worked out yet, 0 no, 1 yes. g_supportedPlatform uses the same numbers.
std::atomic<std::int32_t> g_testMode{-1};
std::atomic<std::int32_t> g_supportedPlatform{-1};
std::atomic<std::int32_t> g_systemTypeCache{0};
std::atomic<bool> g_initialized{false};
// Guards g_internalUid. It is not recursive, so code that holds it must not call
// GetInternalDisplayUid.
std::mutex g_uidMutex;
std::string g_internalUid;

// The answers are process-wide: the test fixture empties them between tests.
void Track()
{
    // The static initialiser runs once, so any number of Track calls registers the reset a single
    // time.
    static const bool registered = (Platform::RegisterProcessReset(&TestSystemInfo::ResetForTest), true);
    (void)registered;
}

// The records hold UTF-8 and the lists UTF-16, hence the conversion. The match is on a part:
// "&SUBSYS_2601" is found in an id that goes on with further digits after 2601.
bool Holds(std::string_view text, std::u16string_view part)
{
    return Platform::ContainsOrdinal(Platform::Utf8ToUtf16(text), part);
}

template <std::size_t N>
bool HoldsAny(std::string_view text, const std::array<std::u16string_view, N>& list)
{
    return Tarnel::IdHoldsListEntry(Platform::Utf8ToUtf16(text), std::span<const std::u16string_view>(list));
}

std::vector<std::u16string> AdapterDeviceIds()
{
    std::vector<std::u16string> ids;
    Platform::DISPLAY_DEVICEW device;
    for (DWORD i = 0; Platform::EnumDisplayDevicesW(nullptr, i, &device, 0); ++i) {
        ids.push_back(device.DeviceID);
    }
    return ids;
}

template <std::size_t N>
bool SomeAdapterHolds(const std::array<std::u16string_view, N>& list)
{
    for (const auto& id : AdapterDeviceIds()) {
        if (Tarnel::IdHoldsListEntry(id, std::span<const std::u16string_view>(list))) {
            return true;
        }
    }
    return false;
}

// Without the displays plug-in the list is empty, so the callers' loops end in their "no" answer.
std::vector<DisplayInfo> DisplayList(const DisplayProbe& probe)
{
    std::vector<DisplayInfo> records;
    if (probe.display != nullptr) {
        probe.display->GetDisplays(false, records);
    }
    return records;
}

// The index is a display id as in DisplayInfo::displayId, not a position in the list. False
// without the displays plug-in, so callers test the result before they rely on the record.
bool RecordAt(const DisplayProbe& probe, std::uint32_t index, DisplayInfo& record)
{
    return probe.display != nullptr && probe.display->GetDisplayInfo(index, record);
}

// Lower-cased so that callers can search for lower-case words such as "tessup"; empty while the
// DDC plug-in is absent or not ready, which matches none of them.
std::string DdcModel(const DisplayProbe& probe, std::uint32_t index)
{
    std::string model;
    if (probe.DdcReady()) {
        static_cast<void>(probe.ddc->GetModel(index, model)); // no model reads as the empty text
    }
    return ToLower(model);
}

bool ListsCode(const DisplayProbe& probe, std::uint32_t index, std::uint8_t code)
{
    return probe.ddc != nullptr && probe.ddc->GetSupportedValues(index, code, nullptr);
}

bool ReadsBrand(const DisplayProbe& probe, std::uint32_t index, std::uint16_t& current)
{
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::int32_t value = 0;
    // The cached value: these tests run on the main thread too, which must not wait on the DDC worker.
    const bool read = probe.ddc != nullptr &&
                      probe.ddc->GetCachedVCP(index, VcpCode::ApplicationEnableKey, minimum, maximum, value);
    // Assigned whether or not the read succeeded, so callers test the return value before looking
    // at the number. Only the low 16 bits are kept.
    current = static_cast<std::uint16_t>(value);
    return read;
}

bool IsInternalTechnology(std::int32_t technology)
{
    // The field is signed, so the value with only the top bit set needs the cast to compare equal.
    // The unknown technology, -1, is not internal here; callers that have other evidence handle it
    // themselves.
    return technology == static_cast<std::int32_t>(0x80000000u) || technology == 6 || technology == 11 ||
           technology == 13;
}

IStorage* Storage()
{
    return dynamic_cast<IStorage*>(GetProduct());
}

std::string WmiInstanceName()
{
    auto* wmi = PluginAs<IWmiBrightness>(GetProduct(), PluginIds::WmiBrightness);
    return wmi != nullptr ? wmi->GetInstanceName() : std::string();
}

bool InstanceNameHolds(const std::string& hardwareId)
{
    const std::string name = WmiInstanceName();
    // The backslashes on both sides make the id match as a whole segment: "NVK5A1" is not found in
    // a name that holds "\NVK5A10\".
    return !name.empty() && name.find("\\" + hardwareId + "\\") != std::string::npos;
}

// The adapter id is tested first, so the DDC model is asked for only when the adapter does not
// settle it.
bool PassesTessup(const DisplayProbe& probe, const DisplayInfo& record)
{
    return HoldsAny(record.adapterDeviceId, DetectionLists::TessupAdapterIds) ||
           DdcModel(probe, record.displayId).find("tessup") != std::string::npos;
}

// The monitor name must match in exact case, while the DDC model is compared without regard to
// case.
bool PassesMarlo(const DisplayProbe& probe, const DisplayInfo& record)
{
    return record.monitorName.find("Norvik Marlo") != std::string::npos ||
           TestSystemInfo::IsMarloModel(DdcModel(probe, record.displayId));
}

bool NameSaysAllInOne(const DisplayInfo& record)
{
    return ToLower(record.monitorName).find("all-in-one") != std::string::npos;
}

std::string UidOf(const DisplayProbe& probe, const DisplayInfo& record)
{
    std::string uid;
    if (probe.display != nullptr) {
        probe.display->GetDisplayUid(record, uid);
    }
    return uid;
}

} // namespace

// Both ddc pointers lead to the same plug-in: ddcPlugin serves to ask its state, ddc to make the
// DDC calls. A null product gives a probe on which the helpers above find nothing.
DisplayProbe DisplayProbe::FromProduct(IProduct* product)
{
    DisplayProbe probe;
    if (product == nullptr) {
        return probe;
    }
    probe.display = PluginAs<IDisplay>(product, PluginIds::Displays);
    probe.ddcPlugin = product->GetPlugin(PluginIds::Ddc);
    probe.ddc = dynamic_cast<IDdc*>(probe.ddcPlugin);
    return probe;
}

bool DisplayProbe::DdcReady() const
{
    return ddc != nullptr && ddcPlugin != nullptr && ddcPlugin->GetState() == IPlugin::Ready;
}

std::string TestSystemInfo::GetTestMarkerPath()
{
    const std::string folder = Platform::KnownFolderPath(Platform::KnownFolder::CommonAppData);
    if (folder.empty()) {
        return {};
    }
    return folder + "\\" + std::string(Tarnel::kTestMarkerFolderName);
}

bool TestSystemInfo::IsTestMode()
{
    Track();
    std::int32_t mode = g_testMode.load();
    if (mode < 0) {
        const std::string path = GetTestMarkerPath();
        const DWORD attributes = path.empty() ? INVALID_FILE_ATTRIBUTES : Platform::GetFileAttributes(path);
        // The marker must be a folder; a plain file of that name, or an empty path, leaves test
        // mode off.
        mode = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 1 : 0;
        g_testMode.store(mode);
    }
    return mode == 1;
}

// Drops the remembered answer and looks for the marker folder again at once. Without this call, a
// folder created or removed after the first question goes unnoticed.
void TestSystemInfo::LoadTestConfig()
{
    Track();
    g_testMode.store(-1);
    IsTestMode();
}

// Test mode answers true without touching the cache. Otherwise the first answer, yes or no, is
// kept for the process, and the feature byte is read only when no adapter is on the supported
// list.
bool TestSystemInfo::IsSupportedPlatform()
{
    Track();
    if (IsTestMode()) {
        return true;
    }
    const std::int32_t known = g_supportedPlatform.load();
    if (known >= 0) {
        return known == 1;
    }
    const bool supported = SomeAdapterHolds(DetectionLists::SupportedAdapterIds) || ReadFeatureByte();
    g_supportedPlatform.store(supported ? 1 : 0);
    return supported;
}

// The first adapter on the feature-byte list decides: its value either holds the token or the
// answer is false, and later adapters are not tried.
bool TestSystemInfo::ReadFeatureByte()
{
    if (IsTestMode()) {
        return false;
    }
    for (const auto& id : AdapterDeviceIds()) {
        if (!Tarnel::IdHoldsListEntry(id, Tarnel::FeatureByteAdapterIds)) {
            continue;
        }
        const std::u16string value =
            Platform::GetPrivateProfileStringW(Tarnel::kFeatureByteSection, Tarnel::kFeatureByteKey, "",
                                               Tarnel::kFeatureByteFile, Tarnel::kFeatureByteBufferUnits);
        if (!value.empty() && Tarnel::FeatureByteHoldsToken(value)) {
            return true;
        }
        DebugPrintW("[LumiraLBL] Feature Byte not found\n");
        return false;
    }
    DebugPrintW("[LumiraLBL] no supported subsys found\n");
    return false;
}

// Looks at the adapters themselves, so it works without the displays plug-in, unlike
// IsSecondAllInOneModel, which reads the display records.
bool TestSystemInfo::HasProductAdapter()
{
    return !IsTestMode() && SomeAdapterHolds(DetectionLists::AllInOneAdapterIds);
}

bool TestSystemInfo::IsTazmirPlatform()
{
    const auto ids = AdapterDeviceIds();
    // Only the first enumerated adapter counts; a matching adapter further down the list does not
    // make this the platform.
    return !ids.empty() && Platform::ContainsOrdinal(ids.front(), DetectionLists::TazmirAdapterId);
}

bool TestSystemInfo::IsAllInOneDisplay()
{
    if (IsTestMode()) {
        return false;
    }
    for (const auto& record : DisplayList(DisplayProbe::FromProduct(GetProduct()))) {
        for (const auto& pair : DetectionLists::AllInOnePanelPairs) {
            // Both ids must come from the same row and the same display: adapter &SUBSYS_2601 with
            // panel NVK5A20 is no match, because that panel is listed with &SUBSYS_2602.
            if (Holds(record.adapterDeviceId, pair.adapterId) && Holds(record.productId, pair.panelId)) {
                return true;
            }
        }
    }
    return false;
}

bool TestSystemInfo::HasType8Adapter()
{
    for (const auto& record : DisplayList(DisplayProbe::FromProduct(GetProduct()))) {
        if (HoldsAny(record.adapterDeviceId, DetectionLists::Type8AdapterIds)) {
            return true;
        }
    }
    return false;
}

bool TestSystemInfo::IsTessupSystem()
{
    const DisplayProbe probe = DisplayProbe::FromProduct(GetProduct());
    for (const auto& record : DisplayList(probe)) {
        if (PassesTessup(probe, record)) {
            return true;
        }
    }
    return false;
}

bool TestSystemInfo::HasMarloDisplay()
{
    const DisplayProbe probe = DisplayProbe::FromProduct(GetProduct());
    for (const auto& record : DisplayList(probe)) {
        if (PassesMarlo(probe, record)) {
            return true;
        }
    }
    return false;
}

bool TestSystemInfo::HasMatchingDisplay()
{
    for (const auto& record : DisplayList(DisplayProbe::FromProduct(GetProduct()))) {
        if (HoldsAny(record.adapterDeviceId, DetectionLists::MatchingAdapterIds)) {
            return true;
        }
    }
    return false;
}

bool TestSystemInfo::IsSecondAllInOneModel()
{
    for (const auto& record : DisplayList(DisplayProbe::FromProduct(GetProduct()))) {
        if (Holds(record.adapterDeviceId, DetectionLists::AllInOneAdapterIds[1])) {
            return true;
        }
    }
    return false;
}

bool TestSystemInfo::IsMarloDisplayAt(std::uint32_t index)
{
    const DisplayProbe probe = DisplayProbe::FromProduct(GetProduct());
    DisplayInfo record;
    return RecordAt(probe, index, record) && PassesMarlo(probe, record);
}

// Asks only the DDC model, so unlike IsMarloDisplayAt it needs no display record and ignores the
// monitor name.
bool TestSystemInfo::IsMarloMonitorAt(std::uint32_t index)
{
    return IsMarloModel(DdcModel(DisplayProbe::FromProduct(GetProduct()), index));
}

bool TestSystemInfo::IsMarloModel(std::string_view model)
{
    return ToLower(model).find("marlo") != std::string::npos;
}

bool TestSystemInfo::IsTazmirDisplayAt(std::uint32_t index)
{
    const DisplayProbe probe = DisplayProbe::FromProduct(GetProduct());
    DisplayInfo record;
    if (probe.display == nullptr || probe.ddc == nullptr || !RecordAt(probe, index, record) ||
        !Holds(record.adapterDeviceId, DetectionLists::TazmirAdapterId)) {
        return false;
    }
    // Until DDC is ready the adapter match is enough. Afterwards the monitor must also list the
    // brightness code, so the answer for one display can turn from true to false.
    return !probe.DdcReady() || ListsCode(probe, index, VcpCode::ManufacturerBrightness);
}

// Uses the same adapter list as IsProductAdapterDisplay, but test mode always gives false here.
bool TestSystemInfo::IsProductDisplay(const DisplayProbe& probe, std::uint32_t index)
{
    if (IsTestMode()) {
        return false;
    }
    DisplayInfo record;
    RecordAt(probe, index, record);
    return HoldsAny(record.adapterDeviceId, DetectionLists::ProductDisplayAdapterIds);
}

bool TestSystemInfo::IsAllInOneDisplayAt(const DisplayProbe& probe, std::uint32_t index)
{
    DisplayInfo record;
    return RecordAt(probe, index, record) && IsAllInOnePanel(probe, record);
}

bool TestSystemInfo::HasAllInOnePanel(const DisplayProbe& probe)
{
    for (const auto& record : DisplayList(probe)) {
        if (IsAllInOneDisplayAt(probe, record.displayId)) {
            return true;
        }
    }
    return false;
}

// Decides whether this display is the computer's own panel. The rules run from the strongest
// evidence to the weakest, and the first that applies returns, even with false, so their order
// matters.
bool TestSystemInfo::IsAllInOnePanel(const DisplayProbe& probe, const DisplayInfo& record)
{
    const std::string known = GetInternalDisplayUid();
    if (!known.empty()) {
        return UidOf(probe, record) == known;
    }
    // On these computers the connection alone decides, and external DisplayPort counts as
    // internal, unlike in the rules below.
    if (HasType8Adapter() || IsTessupSystem()) {
        return IsInternalConnection(record);
    }
    const std::int32_t technology = record.outputTechnology;
    if (technology == ExternalDisplayPort) {
        // Three answers: 1 and 0 settle it, while -1 means there is no instance name to compare
        // with, and only then do the monitor names count.
        const std::int32_t match = MatchWmiBrightnessPanel(record.productId);
        if (match >= 0) {
            return match == 1;
        }
        return record.monitorName.find("Norvik Varlo") != std::string::npos || NameSaysAllInOne(record);
    }
    if (technology != -1 && HasMarloDisplay()) {
        return IsInternalTechnology(technology);
    }
    // With an unknown technology (-1) this returns false, so displays on the first all-in-one
    // model's adapter do not reach the weaker tests below.
    if (Holds(record.adapterDeviceId, DetectionLists::AllInOneAdapterIds[0])) {
        return IsInternalTechnology(technology);
    }
    if (technology != -1) {
        return IsInternalTechnology(technology);
    }
    if (InstanceNameHolds(record.productId)) {
        return true;
    }
    // Last resort, used only off the supported platforms. Just 93 counts here, although
    // GetMonitorType accepts 91 as well.
    if (!IsSupportedPlatform()) {
        std::uint16_t current = 0;
        if (ReadsBrand(probe, record.displayId, current) && current == 93) {
            return true;
        }
        return NameSaysAllInOne(record);
    }
    return false;
}

// Gives the first matching display in list order, else the current display; 0 comes back at once
// when there is no displays plug-in.
std::uint32_t TestSystemInfo::GetProductDisplayIndex(const DisplayProbe& probe)
{
    if (probe.display == nullptr) {
        return 0;
    }
    for (const auto& record : DisplayList(probe)) {
        if (IsAllInOnePanel(probe, record)) {
            return record.displayId;
        }
    }
    return probe.display->GetCurrentDisplay();
}

std::uint32_t TestSystemInfo::GetProductDisplayIndex()
{
    return GetProductDisplayIndex(DisplayProbe::FromProduct(GetProduct()));
}

// Replaces the contents of the list. Unlike GetProductDisplayIndex it does not fall back to the
// current display, so no match leaves the list empty and returns false.
bool TestSystemInfo::GetProductDisplays(const DisplayProbe& probe, std::vector<std::uint32_t>& displays)
{
    displays.clear();
    for (const auto& record : DisplayList(probe)) {
        if (IsAllInOnePanel(probe, record)) {
            displays.push_back(record.displayId);
        }
    }
    return !displays.empty();
}

bool TestSystemInfo::GetProductDisplays(std::vector<std::uint32_t>& displays)
{
    return GetProductDisplays(DisplayProbe::FromProduct(GetProduct()), displays);
}

// Either the adapter or the panel is enough. In test mode every display counts as excluded, and
// IsSupportedPlatformDisplay then answers false.
bool TestSystemInfo::IsExcludedPlatformDisplay(const DisplayProbe& probe, std::uint32_t index)
{
    if (IsTestMode()) {
        return true;
    }
    DisplayInfo record;
    if (!RecordAt(probe, index, record)) {
        return false;
    }
    return HoldsAny(record.adapterDeviceId, DetectionLists::ExcludedAdapterIds) ||
           HoldsAny(record.productId, DetectionLists::ExcludedPanelIds);
}

// Exclusion wins over support: adapter &SUBSYS_2300 is on the supported list, but with panel
// XPN0100 the display is excluded and this returns false.
bool TestSystemInfo::IsSupportedPlatformDisplay(const DisplayProbe& probe, std::uint32_t index)
{
    if (IsTestMode() || IsExcludedPlatformDisplay(probe, index)) {
        return false;
    }
    DisplayInfo record;
    if (!RecordAt(probe, index, record)) {
        return false;
    }
    return HoldsAny(record.adapterDeviceId, DetectionLists::SupportedAdapterIds) ||
           HoldsAny(record.productId, DetectionLists::SupportedPanelIds);
}

bool TestSystemInfo::IsProductAdapterDisplay(const DisplayProbe& probe, std::uint32_t index)
{
    DisplayInfo record;
    return RecordAt(probe, index, record) &&
           HoldsAny(record.adapterDeviceId, DetectionLists::ProductDisplayAdapterIds);
}

bool TestSystemInfo::IsType3AdapterDisplay(const DisplayProbe& probe, std::uint32_t index)
{
    DisplayInfo record;
    return RecordAt(probe, index, record) && HoldsAny(record.adapterDeviceId, DetectionLists::Type3AdapterIds);
}

// Tries the rules in a fixed order and returns the first that holds. The first two look at all
// displays of the computer, not just the one asked about.
MonitorType TestSystemInfo::GetMonitorType(const DisplayProbe& probe, std::uint32_t index)
{
    // Zero stands for the product display. It cannot clash with an id built from numbers counted
    // from 1: monitor 1 on adapter 2 gives (1 << 16) ^ 2 = 65538.
    if (index == 0) {
        index = GetProductDisplayIndex(probe);
    }
    if (HasType8Adapter()) {
        return MonitorType::CalibratedLaptopPanel;
    }
    if (IsTessupSystem()) {
        return MonitorType::AllInOnePanel;
    }
    std::uint16_t current = 0;
    if (ReadsBrand(probe, index, current) && (current == 91 || current == 93)) {
        return MonitorType::BrandKey;
    }
    if (IsType3AdapterDisplay(probe, index)) {
        return MonitorType::Type3Adapter;
    }
    const bool listsE3 = ListsCode(probe, index, VcpCode::ManufacturerE3);
    // Must come before the plain E3 test, which would otherwise return 1 for a monitor that also
    // lists mute and should be 4.
    if (listsE3 && ListsCode(probe, index, VcpCode::Mute)) {
        return MonitorType::ManufacturerE3Mute;
    }
    if (listsE3) {
        return MonitorType::ManufacturerE3;
    }
    if (ListsCode(probe, index, VcpCode::ManufacturerE2)) {
        return MonitorType::ManufacturerE2;
    }
    if (IsProductAdapterDisplay(probe, index)) {
        return MonitorType::ProductAdapterPanel;
    }
    if (IsSupportedPlatformDisplay(probe, index)) {
        return MonitorType::SupportedPlatformPanel;
    }
    if (IsExcludedPlatformDisplay(probe, index)) {
        return MonitorType::ExcludedPlatformPanel;
    }
    return MonitorType::None;
}

// A cached type of 6, 7 or 10 is returned without looking at the displays again. With another
// number cached, the product display is tested for those three types anew.
MonitorType TestSystemInfo::GetActiveMonitorType(const DisplayProbe& probe)
{
    const MonitorType cached = GetSystemTypeCache();
    if (IsCalibratedPanel(cached)) {
        return cached;
    }
    const std::uint32_t index = GetProductDisplayIndex(probe);
    const MonitorType type = IsProductAdapterDisplay(probe, index)      ? MonitorType::ProductAdapterPanel
                             : IsSupportedPlatformDisplay(probe, index) ? MonitorType::SupportedPlatformPanel
                             : IsExcludedPlatformDisplay(probe, index)  ? MonitorType::ExcludedPlatformPanel
                                                                        : MonitorType::None;
    // None is stored as well, replacing an older number such as 5 with 0.
    SetSystemType(type);
    if (type != MonitorType::None) {
        return type;
    }
    // This wider answer is returned but not stored, so the next call works it out again.
    return GetMonitorType(probe, index);
}

void TestSystemInfo::SetSystemType(MonitorType type)
{
    Track();
    const auto number = static_cast<std::int32_t>(type);
    // Stored before it is published: a thread that reads the cached type finds it stored too.
    if (IStorage* storage = Storage()) {
        storage->SetDword(IStorage::UserHive, SystemTypeValue, static_cast<DWORD>(number), {});
    }
    g_systemTypeCache.exchange(number);
}

// A known technology decides by itself; only -1 leads to the WMI brightness instance name, which
// must then hold the panel's id.
bool TestSystemInfo::IsInternalConnection(const DisplayInfo& record)
{
    if (record.outputTechnology != -1) {
        return IsInternalTechnology(record.outputTechnology) || record.outputTechnology == ExternalDisplayPort;
    }
    return GetProduct() != nullptr && InstanceNameHolds(record.productId);
}

// Returns -1 when there is no instance name, 1 when it holds the id as a whole segment, and 0 when
// it names another panel.
std::int32_t TestSystemInfo::MatchWmiBrightnessPanel(const std::string& hardwareId)
{
    const std::string name = WmiInstanceName();
    if (name.empty()) {
        return -1;
    }
    return name.find("\\" + hardwareId + "\\") != std::string::npos ? 1 : 0;
}

// Loads the system type, 0 if none is stored, and the internal display's uid, with the user's
// value ahead of the machine's. The result says only whether a uid is known.
bool TestSystemInfo::LoadStoredSystemInfo()
{
    Track();
    IStorage* storage = Storage();
    if (storage != nullptr) {
        g_systemTypeCache.store(static_cast<std::int32_t>(storage->GetDword(IStorage::UserHive, SystemTypeValue, 0, {})));
        std::string uid;
        if (!storage->GetString(IStorage::UserHive, InternalUidValue, uid, {}) || uid.empty()) {
            // Empties what the first read may have left, so that only the machine's value can be
            // taken below.
            uid.clear();
            storage->GetString(IStorage::MachineHive, InternalUidValue, uid, {});
        }
        if (!uid.empty()) {
            std::lock_guard lock(g_uidMutex);
            g_internalUid = uid;
        }
    }
    return !GetInternalDisplayUid().empty();
}

// Searches only on type-8 and Tessup computers. The record handed out is read afresh by display
// id, so the search can still fail at that last step.
bool TestSystemInfo::FindInternalDisplay(DisplayInfo& record)
{
    if (!HasType8Adapter() && !IsTessupSystem()) {
        return false;
    }
    const DisplayProbe probe = DisplayProbe::FromProduct(GetProduct());
    const auto records = DisplayList(probe);
    const DisplayInfo* chosen = nullptr;
    std::size_t internal = 0;
    for (const auto& candidate : records) {
        if (IsInternalConnection(candidate)) {
            ++internal;
            chosen = &candidate;
        }
    }
    // Only a single internal connection is conclusive. With none or several, for example
    // technologies 10 and 11 side by side, the first display named "all-in-one" is taken, if there
    // is one.
    if (internal != 1) {
        chosen = nullptr;
        for (const auto& candidate : records) {
            if (NameSaysAllInOne(candidate)) {
                chosen = &candidate;
                break;
            }
        }
    }
    return chosen != nullptr && RecordAt(probe, chosen->displayId, record);
}

// The first uid wins: once one is known, later calls change nothing. Saving it under both hives
// lets LoadStoredSystemInfo find it on the next run and spares the search.
void TestSystemInfo::RecordInternalDisplay(const DisplayInfo& record)
{
    Track();
    if (!GetInternalDisplayUid().empty()) {
        return;
    }
    const std::string uid = UidOf(DisplayProbe::FromProduct(GetProduct()), record);
    if (uid.empty()) {
        return;
    }
    {
        // The lock covers just the assignment and is released before the storage calls below.
        std::lock_guard lock(g_uidMutex);
        g_internalUid = uid;
    }
    if (IStorage* storage = Storage()) {
        storage->SetString(IStorage::UserHive, InternalUidValue, uid, {});
        storage->SetString(IStorage::MachineHive, InternalUidValue, uid, {});
    }
}

void TestSystemInfo::Initialize()
{
    Track();
    // The flag is set before the work starts, so a second caller returns at once without waiting,
    // and a search that found nothing is not repeated.
    if (g_initialized.exchange(true)) {
        return;
    }
    if (LoadStoredSystemInfo()) {
        return;
    }
    DisplayInfo record;
    if (FindInternalDisplay(record)) {
        RecordInternalDisplay(record);
    }
}

// Any stored number is kept as it is; only the types this program knows mean anything to it.
MonitorType TestSystemInfo::GetSystemTypeCache() { return static_cast<MonitorType>(g_systemTypeCache.load()); }

// Returns a copy made under the lock, so callers can compare it without holding the mutex.
std::string TestSystemInfo::GetInternalDisplayUid()
{
    std::lock_guard lock(g_uidMutex);
    return g_internalUid;
}

// Puts the cached answers back to their starting values, so Initialize runs again. Values already
// written to storage stay there and can be loaded anew.
void TestSystemInfo::ResetForTest()
{
    g_testMode.store(-1);
    g_supportedPlatform.store(-1);
    g_systemTypeCache.store(0);
    g_initialized.store(false);
    std::lock_guard lock(g_uidMutex);
    g_internalUid.clear();
}

} // namespace Lumira
