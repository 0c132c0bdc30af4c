/*
 * Enumerates the display adapters and their monitors into records keyed by display id, and answers
 * questions on displays, screens, EDIDs and modes from copies of them. Enumerate builds the new
 * records aside, swaps them in, then picks the current display and screen, by stored uid where one
 * still matches. OnSystemEvent turns display and session messages into requests for a
 * re-enumeration; the ReEnumDisplayJob queued for one runs RefreshAndReport on the worker thread,
 * which compares the records before and after and raises an event. The current display and screen
 * are atomics outside the maps, so each can be read without a map's lock. Hot keys and
 * asynchronous mode changes need SetReady first, which makes the setting manager.
 */
#include "Vistrel/plugins/displays/DisplaysManager.h"

#include "Vistrel/core/events/SystemEventId.h"
#include "Vistrel/core/events/WmNotificationArgs.h"
#include "Vistrel/core/jobs/DelayJob.h"
#include "Vistrel/core/product/IProduct.h"
#include "Vistrel/core/product/IStorage.h"
#include "Vistrel/core/system/GlobalNames.h"
#include "Vistrel/core/system/MonitorEdid.h"
#include "Vistrel/core/threads/IExecute.h"
#include "Vistrel/core/threads/LumiraUiThread.h"
#include "Vistrel/core/threads/WorkOperation.h"
#include "Vistrel/plugins/displays/DispIdentifyWnd.h"
#include "Vistrel/plugins/displays/DisplayChangeEventArgs.h"
#include "Vistrel/plugins/displays/DisplayEdidTexts.h"
#include "Vistrel/plugins/displays/DisplayModes.h"
#include "Vistrel/plugins/displays/DisplayQueries.h"
#include "Vistrel/plugins/displays/DisplaySettingManager.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"
#include "Platform/display/DisplayDevices.h"
#include "Platform/display/DisplaySettings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <tuple>

namespace Lumira {

using namespace Platform;

namespace {

// Compared with the wParam of a session-change message; the values are those of
// WTS_CONSOLE_CONNECT, WTS_REMOTE_CONNECT and WTS_REMOTE_DISCONNECT.
constexpr std::uint32_t SessionConsoleConnect = 1;
constexpr std::uint32_t SessionRemoteConnect = 3;
constexpr std::uint32_t SessionRemoteDisconnect = 4;

// The one identification window of the process; the displays manager that
// made it deletes it, the test fixture's reset too.
std::mutex g_identifyMutex;
std::unique_ptr<DispIdentifyWnd> g_identifyWindow;
// Compared as an address and never dereferenced; null while no window is held.
const void* g_identifyOwner = nullptr;

// The window, when `owner` made it or is null.
std::unique_ptr<DispIdentifyWnd> TakeIdentifyWindow(const void* owner)
{
    std::lock_guard lock(g_identifyMutex);
    // A manager that did not make the window gets nothing, so its destruction leaves another
    // manager's window alone. Null stands for the process reset, which takes the window whoever
    // made it.
    if (owner != nullptr && owner != g_identifyOwner) {
        return nullptr;
    }
    g_identifyOwner = nullptr;
    // Moved out so that the caller destroys it after the lock is released: the window's destructor
    // ends a thread, and that wait should not happen under the mutex.
    return std::move(g_identifyWindow);
}

void MakeIdentifyWindowResettable()
{
    // The static's initialiser runs once per process, so repeated SetReady calls register one
    // handler. The comma expression gives the void call a value to initialise with.
    static const bool registered = (Platform::RegisterProcessReset([] { TakeIdentifyWindow(nullptr).reset(); }), true);
    (void)registered;
}

std::string HexId(std::uint32_t id)
{
    char text[16];
    std::snprintf(text, sizeof text, "%x", id);
    return text;
}

// The identity a display without EDID shows.
void FillPlaceholderIdentity(DisplayInfo& record, std::string monitorName)
{
    record.monitorName = std::move(monitorName);
    record.manufacturer = "Unknown";
    record.productId.clear();
    record.pnpId.clear();
    // CompareWithPrevious pairs displays by product id and serial. With the product id empty, this
    // serial is what tells two such displays apart: id 0x20001 gives "20001". The id must
    // therefore be set before this call.
    record.serial = HexId(record.displayId);
    record.videoInput = 0;
    record.nativeWidth = 1024;
    record.nativeHeight = 768;
    record.nativeRefresh = 60;
}

void FillEdidIdentity(DisplayInfo& record, const LumiraSDK::sEDID_V1& edid)
{
    const std::string code = DisplayEdidTexts::ManufacturerCode(edid);
    record.monitorName = DisplayEdidTexts::MonitorName(edid);
    record.manufacturer = DisplayEdidTexts::ManufacturerName(code);
    record.productId = DisplayEdidTexts::ModelId(edid);
    record.pnpId = record.productId;
    record.serial = DisplayEdidTexts::SerialText(edid);
    // An input that is not digital gives -1 here, while the placeholder identity uses 0.
    record.videoInput = DisplayEdidTexts::DigitalInterface(edid);
    // Without a preferred timing the native size and refresh stay as the record came in.
    if (const auto timing = DisplayEdidTexts::PreferredTimingOf(edid)) {
        record.nativeWidth = timing->width;
        record.nativeHeight = timing->height;
        record.nativeRefresh = timing->refresh;
    }
}

// The device's EDID from the registry, zero-filled to 128 bytes; none without one.
std::optional<std::array<std::uint8_t, DisplaysManager::EdidSize>> ReadEdidFromRegistry(const DISPLAY_DEVICEW& device)
{
    std::array<std::uint8_t, DisplaysManager::EdidSize> edid{};
    if (!ReadMonitorEdid(device, edid)) {
        return std::nullopt;
    }
    return edid;
}

// The map's order makes the result ascend by id, and the display and screen numbers count
// positions in that order. With ids 0x10001, 0x10002 and 0x20001, the second monitor of source 1
// comes after the first monitor of source 2.
std::vector<DisplayInfo> ValuesOf(const std::map<std::uint32_t, DisplayInfo>& map, bool includeInactive)
{
    std::vector<DisplayInfo> records;
    for (const auto& [id, record] : map) {
        if (includeInactive || record.active) {
            records.push_back(record);
        }
    }
    return records;
}

} // namespace

DisplaysManager::DisplaysManager(IProduct* owner)
    : PlugInBase(owner, Id), DisplayTopologyCache(*this, *this), worker_(std::make_unique<LumiraUiThread>())
{
    worker_->Start();
}

DisplaysManager::~DisplaysManager()
{
    // A re-enumeration still queued behind the stop finds the plug-in gone;
    // one running (its thread's stop may give up on it) is waited for.
    link_.Cut();
    systemListener_.UnlistenAll();
    // The window holds a pointer to this object as its IDisplay, so it must be gone before the
    // object is. A window made by another manager stays.
    TakeIdentifyWindow(this).reset();
    LumiraThread::StopAndDelete(worker_);
    settingManager_.reset();
}

bool DisplaysManager::GetName(std::string& name) const
{
    name = "DisplaysManager";
    return true;
}

// Null when there is no owner or the owner does not implement IStorage; the methods that load and
// store uids test for it and do without.
IStorage* DisplaysManager::Storage() const { return dynamic_cast<IStorage*>(GetOwner()); }

bool DisplaysManager::IsOnDisplayThread() const { return worker_ && worker_->IsInThread(); }

std::int32_t DisplaysManager::SetReady()
{
    IProduct* owner = GetOwner();
    // Listening starts before the first enumeration, so a display change arriving meanwhile still
    // asks for another one.
    for (std::uint32_t id : {SystemEventId::DisplayChange, SystemEventId::HotKey, SystemEventId::SessionChange}) {
        systemListener_.ListenTyped(owner, id, static_cast<ISystemEvent*>(this));
    }
    Enumerate();
    // A second SetReady enumerates again but keeps the existing manager, and with it the
    // registered hot keys.
    if (!settingManager_) {
        settingManager_ = std::make_unique<DisplaySettingManager>(owner, this, this);
        settingManager_->Initialize();
        settingManager_->EnableHotKeys(true);
    }
    MakeIdentifyWindowResettable();
    {
        std::lock_guard lock(g_identifyMutex);
        // One window serves the whole process: a further manager finds it present and does not
        // become its owner.
        if (!g_identifyWindow) {
            g_identifyWindow = std::make_unique<DispIdentifyWnd>(Storage(), this);
            g_identifyWindow->LoadImages();
            g_identifyWindow->StartWindowThread();
            g_identifyOwner = this;
        }
    }
    const std::int32_t previous = PlugInBase::SetReady();
    if (previous != Ready && owner) {
        owner->RaisePluginEvent(Id, Ready);
        owner->RaisePluginEvent(Id, Ready);
    }
    return previous;
}

void DisplaysManager::OnSystemEvent(std::uint32_t eventId, const SystemEventArgs* args)
{
    // Null when the arguments are missing or of another type. A display change needs no message
    // data and is handled anyway; the session and hot-key cases then do nothing.
    const auto* message = dynamic_cast<const WmNotificationArgs*>(args);
    switch (eventId) {
    case SystemEventId::DisplayChange:
        RequestReEnumeration();
        break;
    case SystemEventId::SessionChange:
        if (!message) {
            break;
        }
        // A console connect counts only after a remote disconnect: code 4 followed by 1 enumerates
        // again, 1 alone does not. A remote connect clears the flag.
        if (message->wParam == SessionRemoteDisconnect) {
            remoteDisconnected_ = true;
        } else if (message->wParam == SessionRemoteConnect) {
            remoteDisconnected_ = false;
        } else if (message->wParam == SessionConsoleConnect && remoteDisconnected_) {
            RequestReEnumeration();
        }
        break;
    case SystemEventId::HotKey:
        if (message && settingManager_) {
            // WM_HOTKEY packs the modifiers in the low word and the virtual key in the high word:
            // 0x00740003 gives modifiers 3 (Alt and Ctrl) and key 0x74 (F5).
            const auto value = static_cast<std::uint64_t>(message->lParam);
            settingManager_->OnHotKey(static_cast<std::uint32_t>(value & 0xFFFF),
                                      static_cast<std::uint32_t>((value >> 16) & 0xFFFF));
        }
        break;
    default:
        break;
    }
}

// Works on local containers until the whole walk is done, so readers on other threads go on seeing
// the former records and never a half-filled map.
void DisplaysManager::Enumerate()
{
    std::map<std::uint32_t, DisplayInfo> displays;
    std::map<std::uint32_t, std::array<std::uint8_t, EdidSize>> edids;
    std::vector<DisplayInfo> stored;
    DISPLAY_DEVICEW source;
    for (DWORD s = 0; EnumDisplayDevicesW(nullptr, s, &source, 0); ++s) {
        // Counted from 1 and taken from the enumeration index, so a source that is skipped below
        // still uses up its number and the ids of later sources do not shift.
        const std::uint32_t sourceNumber = s + 1;
        DisplayInfo base;
        base.adapterDescription = Utf16ToUtf8(source.DeviceString);
        base.adapterDeviceName = Utf16ToUtf8(source.DeviceName);
        base.adapterDeviceId = Utf16ToUtf8(source.DeviceID);
        base.primary = (source.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) != 0;

        if (source.StateFlags & DISPLAY_DEVICE_REMOTE) {
            if ((source.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) == 0) {
                continue;
            }
            DisplayInfo record = base;
            // Same form as the id of a source's first monitor: source 3 gives 0x10003. The high
            // word is never 0, which is how ResolveDisplay tells an id from a display number.
            record.displayId = sourceNumber + 0x10000;
            // A remote source is one display in itself: its monitors are not enumerated, and the
            // EDID lookup and the state flags use the adapter device.
            if (const auto edid = ReadEdidFromRegistry(source)) {
                FillEdidIdentity(record, LumiraSDK::sEDID_V1::FromBytes(*edid));
                edids[record.displayId] = *edid;
            } else {
                FillPlaceholderIdentity(record, "Remote Desktop Display");
            }
            record.active = true;
            record.stateFlags = source.StateFlags;
            displays[record.displayId] = record;
            stored.push_back(record);
            continue;
        }

        // Collected per source first, because whether the source is cloned is known only after its
        // last monitor has been seen.
        std::vector<DisplayInfo> group;
        std::list<std::uint32_t> active;
        DISPLAY_DEVICEW monitor;
        for (DWORD m = 0; EnumDisplayDevicesW(source.DeviceName.c_str(), m, &monitor, 0); ++m) {
            if ((monitor.StateFlags & DISPLAY_DEVICE_ATTACHED) == 0) {
                continue;
            }
            DisplayInfo record = base;
            // Monitor position plus one in the high word, source number in the low word: the
            // second monitor (m = 1) of source 1 gets 0x20001. A detached monitor skipped above
            // still counts in m.
            record.displayId = ((m + 1) << 16) ^ sourceNumber;
            record.monitorDeviceId = Utf16ToUtf8(monitor.DeviceID);
            if (const auto edid = ReadEdidFromRegistry(monitor)) {
                FillEdidIdentity(record, LumiraSDK::sEDID_V1::FromBytes(*edid));
                edids[record.displayId] = *edid;
            } else {
                FillPlaceholderIdentity(record, "Geniric Display");
            }
            record.stateFlags = monitor.StateFlags;
            record.active = (monitor.StateFlags & DISPLAY_DEVICE_ACTIVE) != 0;
            if (record.active) {
                active.push_back(record.displayId);
            }
            group.push_back(std::move(record));
        }
        for (auto& record : group) {
            // Two or more active monitors on one source show the same picture. Each record of the
            // source, an inactive one too, gets the mark, but the member list names active ones
            // only.
            if (active.size() >= 2) {
                record.inCloneGroup = true;
                record.cloneMembers = active;
            }
            displays[record.displayId] = record;
            stored.push_back(record);
        }
    }
    for (const auto& record : stored) {
        BuildModeList(record);
    }
    // A swap keeps the lock short: the former records end up in the local map and are freed when
    // the function returns, after the lock is gone.
    displays_.Locked([&](auto& items) { items.swap(displays); });
    edids_.Locked([&](auto& items) { items.swap(edids); });

    // Has to follow the swap, since the search reads the new records. It accepts active displays
    // only and gives 0 for an empty or unmatched uid; the fallback is the lowest id, active or
    // not.
    std::uint32_t current = FindDisplayByUid(LoadStoredDisplayUid(), false);
    if (current == 0) {
        current = GetDefaultDisplay();
    }
    currentDisplay_.exchange(current);
    // After a fallback this replaces the stored uid, so the display chosen before is not picked
    // again when it comes back.
    StoreCurrentDisplayUid();
    SelectCurrentScreen();
}

// Groups the device's modes by size. 1920x1080 at 60, 1280x720 at 60 and 1920x1080 at 144 become
// 1280x720 {60} and 1920x1080 {60, 144}. The list is stored under the record's own id, so clone
// members on one adapter each have one.
void DisplaysManager::BuildModeList(const DisplayInfo& record)
{
    const std::u16string device = Utf8ToUtf16(record.adapterDeviceName);
    std::vector<DisplaySetting> list;
    DEVMODEW mode;
    for (DWORD n = 0; EnumDisplaySettingsW(device.c_str(), n, &mode); ++n) {
        auto entry = std::find_if(list.begin(), list.end(), [&](const DisplaySetting& s) {
            return s.width == mode.dmPelsWidth && s.height == mode.dmPelsHeight;
        });
        if (entry == list.end()) {
            DisplaySetting added;
            added.width = mode.dmPelsWidth;
            added.height = mode.dmPelsHeight;
            // upper_bound needs the list sorted by this same comparison; it stays sorted because
            // entries come in only here. The returned iterator is kept because the insert may
            // invalidate the one from the search.
            entry = list.insert(std::upper_bound(list.begin(), list.end(), added,
                                                 [](const DisplaySetting& a, const DisplaySetting& b) {
                                                     return std::tie(a.width, a.height) < std::tie(b.width, b.height);
                                                 }),
                                added);
        }
        entry->refreshRates.insert(mode.dmDisplayFrequency);
    }
    modes_.Set(record.displayId, std::move(list));
}

std::string DisplaysManager::LoadStoredDisplayUid()
{
    std::string uid;
    if (IStorage* storage = Storage()) {
        storage->GetString(IStorage::UserHive, "control_display_uid", uid, {});
    }
    return uid;
}

void DisplaysManager::StoreCurrentDisplayUid()
{
    DisplayInfo record;
    IStorage* storage = Storage();
    // Without storage, or with a current id that has no record (0 on an empty map), the stored uid
    // is left as it is.
    if (!storage || !displays_.Get(currentDisplay_.load(), record)) {
        return;
    }
    std::string uid;
    storage->SetString(IStorage::UserHive, "control_display_uid", GetDisplayUid(record, uid), {});
}

void DisplaysManager::SelectFirstDisplay()
{
    const auto map = displays_.Copy();
    if (map.empty()) {
        return;
    }
    // The lowest id, whether active or not. On an empty map the current display stays as it was.
    currentDisplay_.exchange(map.begin()->first);
    StoreCurrentDisplayUid();
}

std::uint32_t DisplaysManager::FindStoredScreen()
{
    std::string uid;
    IStorage* storage = Storage();
    if (!storage || !storage->GetString(IStorage::UserHive, "control_screen_uid", uid, {}) || uid.empty()) {
        return 0;
    }
    return FindDisplayByUid(uid, false);
}

// Tries the stored screen, then the current display if active, then the first active display, and
// last the first display of any kind, or 0 on an empty map. Of these only the step through
// SetCurrentScreenId can write the stored uid.
void DisplaysManager::SelectCurrentScreen()
{
    if (const std::uint32_t stored = FindStoredScreen()) {
        currentScreen_.exchange(GetScreenOf(stored));
        return;
    }
    const std::uint32_t current = currentDisplay_.load();
    if (IsActiveDisplayId(current)) {
        SetCurrentScreenId(current);
        return;
    }
    const auto map = displays_.Copy();
    const auto active = std::find_if(map.begin(), map.end(), [](const auto& entry) { return entry.second.active; });
    if (active != map.end()) {
        currentScreen_.exchange(GetScreenOf(active->first));
    } else {
        currentScreen_.exchange(map.empty() ? 0 : GetScreenOf(map.begin()->first));
    }
}

bool DisplaysManager::IsActiveDisplayId(std::uint32_t display)
{
    DisplayInfo record;
    // Values below 0x10000 are display numbers, not ids; callers resolve them first.
    return display >= 0x10000 && displays_.Get(display, record) && record.active;
}

bool DisplaysManager::SetCurrentScreenId(std::uint32_t display)
{
    const std::uint32_t screen = GetScreenOf(display);
    // False means nothing was stored and no event is due. With 0x10001 and 0x20001 cloned on
    // source 1, both stand for screen 0x10001, so going from one to the other is no change.
    if (currentScreen_.exchange(screen) == screen) {
        return false;
    }
    DisplayInfo record;
    IStorage* storage = Storage();
    if (storage && displays_.Get(screen, record)) {
        std::string uid;
        storage->SetString(IStorage::UserHive, "control_screen_uid", GetDisplayUid(record, uid), {});
    }
    return true;
}

bool DisplaysManager::CompareWithPrevious(const std::map<std::uint32_t, DisplayInfo>& previous, ChangeList& changes)
{
    const auto current = displays_.Copy();
    changes.clear();
    bool changed = false;
    std::size_t activeNow = 0;
    for (const auto& [id, record] : current) {
        if (!record.active) {
            continue;
        }
        ++activeNow;
        // Stays 0 for a display that was not active before. A monitor moved from source 1 to
        // source 2 gives the pair 0x10001, 0x10002; both kinds count as a change because the two
        // ids differ.
        std::uint32_t remembered = 0;
        for (const auto& [oldId, old] : previous) {
            if (old.active && old.productId == record.productId && old.serial == record.serial) {
                remembered = oldId;
            }
        }
        changes.emplace_back(remembered, id);
        changed = changed || remembered != id;
    }
    const auto activeBefore = static_cast<std::size_t>(
        std::count_if(previous.begin(), previous.end(), [](const auto& entry) { return entry.second.active; }));
    // A removed display leaves no pair behind, so the counts are needed too: going from two active
    // displays to one, with the remaining id unchanged, shows only as 2 against 1.
    return changed || activeBefore != activeNow;
}

void DisplaysManager::ScheduleReEnumeration(std::uint32_t delayMs)
{
    IExecute* executor = GetExecutor();
    if (!executor || !worker_) {
        return;
    }
    bool delay = false;
    {
        std::lock_guard lock(jobMutex_);
        const std::int32_t state = lastJob_ ? lastJob_->GetState() : 0;
        // A job still queued runs after this request and sees its change.
        if (state == WorkOperation::Queued) {
            return;
        }
        // One being scheduled may run already (inline on the plug-in's thread,
        // or taken up there before its token is kept): it counts as running,
        // and this request's job follows it at once.
        delay = schedules_ == 0 && state != WorkOperation::Running;
        // Raised under the same lock as the test, so a request arriving before the token is stored
        // sees that a schedule is under way.
        ++schedules_;
    }
    // The wait goes ahead of the job on the same thread and lets a burst of changes settle. Once
    // the job's token is kept, further requests find it queued and return, so the burst ends in
    // one enumeration.
    if (delay) {
        executor->ExecuteOn(worker_.get(), Delegate(std::make_shared<DelayJob>(delayMs)), nullptr,
                            PostKind::InlineOrPriority);
    }
    std::shared_ptr<IWorkToken> token;
    // Posted without holding jobMutex_: on the worker thread the job may run inline, and a
    // listener of the event it raises may come back here for that lock. The job holds only a link,
    // so a queued one does not keep the plug-in alive.
    executor->ExecuteOn(worker_.get(), Delegate(std::make_shared<ReEnumDisplayJob>(LinkTo<IDisplay>(this))), &token,
                        PostKind::InlineOrPriority);
    std::lock_guard lock(jobMutex_);
    // The count falls and the token is stored under one lock, so no request sees neither of them.
    --schedules_;
    lastJob_ = std::move(token);
}

std::uint32_t DisplaysManager::GetScreenOf(std::uint32_t display)
{
    return DisplayQueries::GetScreenOf(ValuesOf(displays_.Copy(), false), display);
}

std::uint32_t DisplaysManager::GetDefaultDisplay()
{
    const auto map = displays_.Copy();
    return map.empty() ? 0 : map.begin()->first;
}

void DisplaysManager::RaiseEvent(const DataEventArgs& args)
{
    if (IProduct* owner = GetOwner()) {
        // Callers pass temporaries, so the pointer is good only until this call returns.
        owner->RaiseData(Id, &args);
    }
}

// IDisplay

std::uint32_t DisplaysManager::GetDisplayNumber(std::uint32_t display)
{
    const std::uint32_t id = ResolveDisplay(display);
    // Happens when there is no current display to resolve to, and gives 0. An id that is not among
    // the active displays gets 1 at the end.
    if (id < 0x10000) {
        return id;
    }
    std::vector<DisplayInfo> active;
    GetActiveDisplays(active);
    for (std::size_t i = 0; i < active.size(); ++i) {
        if (active[i].displayId == id) {
            return static_cast<std::uint32_t>(i + 1);
        }
    }
    return 1;
}

std::uint32_t DisplaysManager::ResolveDisplay(std::uint32_t display)
{
    // An id is returned without a look at the records, so it may be unknown; callers find that out
    // at their own lookup. For numbers, 2 with 0x10001 and 0x10003 active gives 0x10003.
    if ((display & 0xFFFF0000u) != 0) {
        return display;
    }
    std::vector<DisplayInfo> active;
    GetActiveDisplays(active);
    return DisplayQueries::ResolveDisplay(active, GetCurrentDisplay(), display);
}

std::uint32_t DisplaysManager::GetScreenNumber(std::uint32_t display)
{
    // Clone members share a number. With 0x10001 and 0x20001 cloned and 0x10002 on its own, the
    // screens are 0x10001 and 0x10002, so 0x20001 is on screen 1.
    const std::uint32_t screen = GetScreenOf(ResolveDisplay(display));
    std::vector<DisplayInfo> screens;
    GetScreens(screens);
    for (std::size_t i = 0; i < screens.size(); ++i) {
        if (screens[i].displayId == screen) {
            return static_cast<std::uint32_t>(i + 1);
        }
    }
    return 1;
}

std::uint32_t DisplaysManager::GetScreenByNumber(std::uint32_t number)
{
    std::vector<DisplayInfo> screens;
    GetScreens(screens);
    return DisplayQueries::GetScreenByNumber(screens, number);
}

std::uint32_t DisplaysManager::FindDisplayByUid(const std::string& uid, bool includeInactive)
{
    if (uid.empty()) {
        return 0;
    }
    std::vector<DisplayInfo> records;
    GetDisplays(includeInactive, records);
    for (const auto& record : records) {
        std::string text;
        if (GetDisplayUid(record, text) == uid) {
            return record.displayId;
        }
    }
    return 0;
}

std::uint32_t DisplaysManager::FindDisplayByModelAndSerial(const std::string& modelId, const std::string& serial,
                                                           bool includeInactive)
{
    std::vector<DisplayInfo> records;
    GetDisplays(includeInactive, records);
    // An active match returns at once; the first inactive one is kept as second choice, and 0
    // remains when nothing matches.
    std::uint32_t inactive = 0;
    for (const auto& record : records) {
        if (record.productId != modelId || record.serial != serial) {
            continue;
        }
        if (record.active) {
            return record.displayId;
        }
        if (inactive == 0) {
            inactive = record.displayId;
        }
    }
    return inactive;
}

std::string DisplaysManager::GetDisplayUid(const DisplayInfo& record, std::string& uid)
{
    uid = DisplayUidOf(record);
    return uid;
}

std::uint32_t DisplaysManager::GetCurrentDisplay()
{
    if (currentDisplay_.load() == 0) {
        // SelectFirstDisplay reads the map directly. It must not go through ResolveDisplay, which
        // calls this method and would recurse while the current display is 0.
        SelectFirstDisplay();
    }
    return currentDisplay_.load();
}

std::uint32_t DisplaysManager::SetCurrentDisplay(std::uint32_t display)
{
    const std::uint32_t id = ResolveDisplay(display);
    if (!displays_.Contains(id)) {
        return currentDisplay_.load();
    }
    // The exchange lets only the call that really changes the value store the uid and raise the
    // event; selecting the same display again is silent.
    if (currentDisplay_.exchange(id) != id) {
        if (LinksDisplayAndScreen()) {
            // Moves the screen without calling back into SetCurrentDisplay and without a screen
            // event; listeners get the display event alone.
            SetCurrentScreenId(id);
        }
        StoreCurrentDisplayUid();
        RaiseEvent(DataEventArgs("control_disp_changed"));
    }
    return currentDisplay_.load();
}

bool DisplaysManager::GetDisplayInfo(std::uint32_t display, DisplayInfo& record)
{
    return displays_.Get(ResolveDisplay(display), record);
}

bool DisplaysManager::GetDisplays(bool includeInactive, std::vector<DisplayInfo>& records)
{
    records = ValuesOf(displays_.Copy(), includeInactive);
    return true;
}

bool DisplaysManager::GetEdid(std::uint32_t display, std::uint8_t* buffer, std::uint32_t size)
{
    std::array<std::uint8_t, EdidSize> edid;
    if (!edids_.Get(ResolveDisplay(display), edid)) {
        return false;
    }
    // A null buffer or size 0 just asks whether there is an EDID. A larger buffer is filled for
    // the first 128 bytes and the rest is left alone.
    if (size != 0 && buffer != nullptr) {
        std::memcpy(buffer, edid.data(), std::min<std::size_t>(size, EdidSize));
    }
    return true;
}

std::uint32_t DisplaysManager::FindDisplayByEdid(const std::uint8_t* edid, std::uint32_t size)
{
    if (size != EdidSize || edid == nullptr) {
        return 0;
    }
    const auto edids = edids_.Copy();
    std::vector<DisplayInfo> active;
    GetActiveDisplays(active);
    for (const auto& record : active) {
        const auto found = edids.find(record.displayId);
        // The whole block must match. Of two monitors with equal EDIDs the lower id is returned,
        // and displays with a placeholder identity have no entry to match.
        if (found != edids.end() && std::equal(found->second.begin(), found->second.end(), edid)) {
            return record.displayId;
        }
    }
    return 0;
}

std::uint32_t DisplaysManager::SetCurrentScreen(std::uint32_t display)
{
    const std::uint32_t id = ResolveDisplay(display);
    // The active test comes first because SetCurrentScreenId already changes the state. An
    // inactive display leaves the screen as it is.
    if (IsActiveDisplayId(id) && SetCurrentScreenId(id)) {
        if (LinksDisplayAndScreen() && id != currentDisplay_.load()) {
            // The screen is already set, so the linked step inside finds it unchanged. Listeners
            // hear of the display first and of the screen after it.
            SetCurrentDisplay(id);
        }
        RaiseEvent(DataEventArgs("control_screen_changed"));
    }
    return currentScreen_.load();
}

std::uint32_t DisplaysManager::GetCurrentScreen()
{
    if (currentScreen_.load() == 0) {
        SelectCurrentScreen();
    }
    const std::uint32_t screen = currentScreen_.load();
    DisplayInfo record;
    // Brings a clone member to the id that stands for its group: 0x20001 becomes 0x10001 when both
    // are active on source 1.
    if (displays_.Get(screen, record) && record.inCloneGroup) {
        currentScreen_.exchange(GetScreenOf(screen));
    }
    return currentScreen_.load();
}

bool DisplaysManager::GetScreenInfoByNumber(std::uint32_t number, DisplayInfo& record)
{
    std::vector<DisplayInfo> screens;
    GetScreens(screens);
    // Unlike GetScreenByNumber, which takes 0 as the first screen, this refuses 0.
    if (number == 0 || number > screens.size()) {
        return false;
    }
    record = screens[number - 1];
    return true;
}

bool DisplaysManager::GetScreens(std::vector<DisplayInfo>& screens)
{
    screens = DisplayQueries::GetScreens(ValuesOf(displays_.Copy(), false));
    return !screens.empty();
}

bool DisplaysManager::SetNativeResolution(std::uint32_t display) { return DisplayModes::SetNativeResolution(*this, display); }

bool DisplaysManager::ShowIdentification() { return DispIdentifyWnd::PostShow(); }

bool DisplaysManager::RefreshAndReport()
{
    // Must be copied before Enumerate, which swaps the records out. Afterwards exactly one event
    // is raised, even when the comparison finds no difference, as after a mere change of
    // resolution.
    const auto previous = displays_.Copy();
    Enumerate();
    ChangeList changes;
    if (CompareWithPrevious(previous, changes)) {
        RaiseEvent(DispConfigChangedEventArgs(std::move(changes)));
    } else {
        RaiseEvent(DispSettingChangedEventArgs());
    }
    return true;
}

bool DisplaysManager::RunOnDisplayThread(const Delegate& job, std::shared_ptr<IWorkToken>* token)
{
    IExecute* executor = GetExecutor();
    return executor && worker_ && executor->ExecuteOn(worker_.get(), job, token, PostKind::InlineOrPriority);
}

bool DisplaysManager::GetAllDisplays(std::vector<DisplayInfo>& records)
{
    records = ValuesOf(displays_.Copy(), true);
    return !records.empty();
}

bool DisplaysManager::SetDisplayUserData(std::uint32_t displayId, std::uint64_t value)
{
    displays_.Locked([&](auto& items) {
        if (const auto found = items.find(displayId); found != items.end()) {
            // The value lives in the record, and Enumerate builds new records, so it lasts until
            // the next enumeration. The id is taken literally, without resolving 0 or a number.
            found->second.userData = value;
        }
    });
    return true;
}

bool DisplaysManager::GetOutputTechnology(std::uint32_t display, std::int32_t& technology)
{
    const std::uint32_t id = ResolveDisplay(display);
    std::vector<DisplayInfo> screens;
    GetScreens(screens);
    for (const auto& screen : screens) {
        if (screen.displayId == id) {
            technology = screen.outputTechnology;
            return true;
        }
    }
    return false;
}

// IDisplaySettings

bool DisplaysManager::GetModeList(std::uint32_t display, std::vector<DisplaySetting>& modes)
{
    std::vector<DisplaySetting> entry;
    // The answer is true even for a display without a list, and `modes` then keeps its former
    // content, so a caller should pass an empty vector.
    if (modes_.Get(ResolveDisplay(display), entry)) {
        modes = std::move(entry);
    }
    return true;
}

bool DisplaysManager::GetCurrentMode(std::uint32_t display, DisplaySetting& mode)
{
    if (DisplayModes::GetCurrentMode(*this, display, mode)) {
        return true;
    }
    // A turned display lists its sizes the other way round from the list read
    // before the turn: read its list again rather than answer none.
    DisplayInfo record;
    if (!GetDisplayInfo(display, record)) {
        return false;
    }
    // Example: a list read as 1920x1080 has no entry for the 1080x1920 that the display reports
    // after a quarter turn. Only this id's list is replaced.
    BuildModeList(record);
    return DisplayModes::GetCurrentMode(*this, display, mode);
}

bool DisplaysManager::ApplyDisplayMode(std::uint32_t display, DEVMODEW& mode)
{
    return DisplayModes::ApplyDisplayMode(*this, display, mode);
}

bool DisplaysManager::GetCurrentDisplayMode(std::uint32_t display, DEVMODEW& mode)
{
    return DisplayModes::GetCurrentDisplayMode(*this, display, mode);
}

bool DisplaysManager::ChangeModeAsync(std::uint32_t display, std::int32_t width, std::int32_t height,
                                      std::int32_t refresh)
{
    if (settingManager_) {
        // Resolved now, on the caller's thread, so that 0 means the display current at the time of
        // the request and not when the change runs.
        settingManager_->PostApplyMode(ResolveDisplay(display), width, height, refresh);
    }
    return false;
}

bool DisplaysManager::SetHotKey(std::uint32_t type, std::uint32_t modifiers, std::uint32_t virtualKey,
                                std::string_view name)
{
    // False until SetReady has made the setting manager; the other hot-key calls answer the same
    // way.
    return settingManager_ && settingManager_->SetHotKey(type, modifiers, virtualKey, name);
}

bool DisplaysManager::GetHotKey(std::uint32_t type, DisplayHotKey& hotKey)
{
    return settingManager_ && settingManager_->GetHotKey(type, hotKey);
}

bool DisplaysManager::EnableHotKeys(bool enable) { return settingManager_ && settingManager_->EnableHotKeys(enable); }

// IDisplayEdid

bool DisplaysManager::GetSerialText(std::span<const std::uint8_t> edid, std::string& text)
{
    text = DisplayEdidTexts::SerialText(LumiraSDK::sEDID_V1::FromBytes(edid));
    return true;
}

bool DisplaysManager::GetMonitorName(std::span<const std::uint8_t> edid, std::string& text)
{
    // Of the three text readers only this one refuses an empty EDID; the others read it as a block
    // of zeros.
    if (edid.empty()) {
        text.clear();
        return false;
    }
    text = DisplayEdidTexts::MonitorName(LumiraSDK::sEDID_V1::FromBytes(edid));
    return true;
}

bool DisplaysManager::GetModelId(std::span<const std::uint8_t> edid, std::string& text)
{
    text = DisplayEdidTexts::ModelId(LumiraSDK::sEDID_V1::FromBytes(edid));
    return true;
}

// ReEnumDisplayJob

JobResult ReEnumDisplayJob::Execute(IWorkToken*)
{
    // While held, the plug-in cannot finish its destructor, whose Cut waits for the holder. After
    // the cut nothing is returned and the job ends as cancelled without touching the plug-in.
    const auto display = display_.Hold();
    if (!display) {
        return {nullptr, JobResult::Cancelled};
    }
    display->RefreshAndReport();
    return {nullptr, JobResult::Done};
}

bool ReEnumDisplayJob::IsSameJob(const ILumiraJob* other) const
{
    // The job carries no data of its own request, so any two of them count as the same work.
    return dynamic_cast<const ReEnumDisplayJob*>(other) != nullptr;
}

} // namespace Lumira
