// A displays plug-in for tests: the machine's displays numbered and grouped as
// the displays manager does (ids (monitor << 16) ^ source, clones on one
// source), EDIDs straight from the machine, modes from the display settings.
// Jobs for its thread run at once on the caller's thread, or wait, once held,
// until the test runs them.
#pragma once

#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/features/IDisplaySettings.h"
#include "Vistrel/core/plugins/PlugInBase.h"
#include "Vistrel/plugins/displays/DispIdentifyWnd.h"
#include "Vistrel/plugins/displays/DisplayModes.h"
#include "Vistrel/plugins/displays/DisplayQueries.h"

#include "Platform/core/Text.h"
#include "Platform/display/DisplayDevices.h"
#include "Platform/machine/CurrentMachine.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace Lumira::Testing {

// Enumerate turns the machine into records_ and edids_, and the queries answer from copies of
// these. Both lists are guarded by mutex_, the waiting jobs by heldMutex_, and the remaining
// fields are atomics. std::mutex is not recursive, so a method that needs ResolveDisplay or
// another locking query calls it before it takes mutex_ itself.
class MachineDisplays : public IDisplay, public IDisplaySettings {
public:
    // The machine is read during construction, so it has to be set up by then; later changes to it
    // show only after another Enumerate.
    MachineDisplays() { Enumerate(); }

    // Reads the machine again.
    void Enumerate()
    {
        // Both lists are built in locals without the lock and moved in together at the end, so
        // another thread finds the old pair or the new one, not a half-filled list.
        std::vector<DisplayInfo> records;
        std::map<std::uint32_t, std::vector<std::uint8_t>> edids;
        Platform::DISPLAY_DEVICEW source;
        for (DWORD s = 0; Platform::EnumDisplayDevicesW(nullptr, s, &source, 0); ++s) {
            std::vector<DisplayInfo> group;
            std::list<std::uint32_t> active;
            Platform::DISPLAY_DEVICEW monitor;
            for (DWORD m = 0; Platform::EnumDisplayDevicesW(source.DeviceName.c_str(), m, &monitor, 0); ++m) {
                DisplayInfo record;
                // Monitor index in the high word, source number in the low one, both from 1: the
                // first monitor of the second source (m = 0, s = 1) is 0x10002, the second monitor
                // of the first source 0x20001.
                record.displayId = ((m + 1) << 16) ^ (s + 1);
                record.adapterDeviceName = Platform::Utf16ToUtf8(source.DeviceName);
                record.adapterDeviceId = Platform::Utf16ToUtf8(source.DeviceID);
                record.monitorDeviceId = Platform::Utf16ToUtf8(monitor.DeviceID);
                record.primary = (source.StateFlags & Platform::DISPLAY_DEVICE_PRIMARY_DEVICE) != 0;
                record.active = (monitor.StateFlags & Platform::DISPLAY_DEVICE_ACTIVE) != 0;
                record.stateFlags = monitor.StateFlags;
                // The device id links the enumerated monitor to the machine's own. Without a match
                // the record keeps the default product, serial and native mode, and gets no EDID.
                if (const auto found = FindMonitor(record.monitorDeviceId)) {
                    record.productId = found->HardwareId();
                    record.serial = std::to_string(found->serialNumber);
                    record.nativeWidth = found->widthPx;
                    record.nativeHeight = found->heightPx;
                    record.nativeRefresh = found->refreshHz;
                    // An empty EDID gets no map entry, which is how GetEdid comes to return false
                    // for that display.
                    if (!found->edid.empty()) {
                        edids[record.displayId] = found->edid;
                    }
                }
                if (record.active) {
                    active.push_back(record.displayId);
                }
                group.push_back(record);
            }
            // A second pass, because the list of active monitors is complete only after the whole
            // source was read. With 0x10001 and 0x20001 both active on source 1, each record of
            // that source lists both as clone members, and an inactive record there is marked too.
            for (auto& record : group) {
                if (active.size() >= 2) {
                    record.inCloneGroup = true;
                    record.cloneMembers = active;
                }
                records.push_back(record);
            }
        }
        // Id order puts the first monitors of all sources ahead of the second ones: 0x10001,
        // 0x10002, 0x20001. The default current display and the display numbers depend on this
        // order.
        std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.displayId < b.displayId; });
        std::lock_guard lock(mutex_);
        records_ = std::move(records);
        edids_ = std::move(edids);
    }

    // Stores the id as given, without the resolving that SetCurrentDisplay does; 0 goes back to
    // the first record.
    void SetCurrent(std::uint32_t display) { current_ = display; }
    // Changes one display's record until the next Enumerate (fields the machine does not give).
    template <class Change>
    void Amend(std::uint32_t display, Change change)
    {
        // `change` runs with mutex_ held, so it must not call the queries of this object. It
        // should leave displayId alone, as the records are not sorted again.
        std::lock_guard lock(mutex_);
        for (auto& record : records_) {
            if (record.displayId == display) {
                change(record);
            }
        }
    }
    // Counts jobs when they are invoked; one that is held counts only once RunHeldJobs gets to it.
    int JobsRun() const { return jobsRun_; }
    // Jobs for its thread wait from now on, as on a busy thread.
    void HoldJobs() { holding_ = true; }
    // Runs the jobs that waited, in order, and stops holding.
    void RunHeldJobs()
    {
        // Cleared before the loop, as RunOnDisplayThread would otherwise put each job back in the
        // queue instead of running it.
        holding_ = false;
        std::vector<Delegate> held;
        {
            std::lock_guard lock(heldMutex_);
            // Taken out under the lock but run after it is released, so a job may post another
            // one. That one runs at once, ahead of the held jobs still to come.
            held.swap(held_);
        }
        for (const Delegate& job : held) {
            RunOnDisplayThread(job, nullptr);
        }
    }

    std::uint32_t ResolveDisplay(std::uint32_t display) override
    {
        std::vector<DisplayInfo> active;
        // Only active displays are candidates. This call and GetCurrentDisplay each lock for
        // themselves, so the caller must not hold mutex_.
        GetActiveDisplays(active);
        return DisplayQueries::ResolveDisplay(active, GetCurrentDisplay(), display);
    }
    std::string GetDisplayUid(const DisplayInfo& record, std::string& uid) override
    {
        uid = DisplayUidOf(record);
        return uid;
    }
    std::uint32_t GetCurrentDisplay() override
    {
        // 0 stands for no choice made: the answer is then the lowest id, active or not, and 0 if
        // there are no displays at all.
        if (current_ != 0) {
            return current_;
        }
        std::lock_guard lock(mutex_);
        return records_.empty() ? 0 : records_.front().displayId;
    }
    bool GetDisplayInfo(std::uint32_t display, DisplayInfo& record) override
    {
        // Has to come before the lock, since resolving takes mutex_ too and would block on it. The
        // search afterwards covers inactive records as well, and `record` stays untouched when
        // nothing matches.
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
    bool GetDisplays(bool includeInactive, std::vector<DisplayInfo>& records) override
    {
        records.clear();
        std::lock_guard lock(mutex_);
        // Copies in id order, so a position in the result can serve as a display number. The call
        // succeeds even with an empty result, unlike GetAllDisplays and GetScreens, which report
        // whether they found anything.
        std::copy_if(records_.begin(), records_.end(), std::back_inserter(records),
                     [&](const auto& r) { return includeInactive || r.active; });
        return true;
    }
    bool GetActiveDisplays(std::vector<DisplayInfo>& records) override { return GetDisplays(false, records); }
    bool GetEdid(std::uint32_t display, std::uint8_t* buffer, std::uint32_t size) override
    {
        display = ResolveDisplay(display);
        std::lock_guard lock(mutex_);
        const auto found = edids_.find(display);
        if (found == edids_.end()) {
            return false;
        }
        std::vector<std::uint8_t> block = found->second;
        // Pads a shorter EDID with zeros and cuts a longer one, so the copy below has exactly 128
        // bytes to read from. A caller's buffer of 256 bytes gets its first 128 filled and the
        // rest left as it was.
        block.resize(128);
        std::memcpy(buffer, block.data(), std::min<std::uint32_t>(size, 128));
        return true;
    }
    std::uint32_t GetScreenByNumber(std::uint32_t number) override
    {
        std::vector<DisplayInfo> screens;
        GetScreens(screens);
        return DisplayQueries::GetScreenByNumber(screens, number);
    }
    bool GetScreens(std::vector<DisplayInfo>& screens) override
    {
        std::vector<DisplayInfo> active;
        GetActiveDisplays(active);
        screens = DisplayQueries::GetScreens(active);
        // False tells that no screen came out of the active displays; `screens` is replaced either
        // way.
        return !screens.empty();
    }
    std::uint32_t GetDisplayNumber(std::uint32_t display) override
    {
        const std::uint32_t id = ResolveDisplay(display);
        std::vector<DisplayInfo> active;
        GetActiveDisplays(active);
        const auto found = std::find_if(active.begin(), active.end(), [&](const auto& r) { return r.displayId == id; });
        // An id below 0x10000 has no monitor part and is taken as the number itself. Otherwise the
        // number is the place among the active displays, from 1: with 0x10001 and 0x10002 active,
        // 0x10002 is 2. A display not among them gets 1.
        return id < 0x10000 ? id : found == active.end() ? 1 : static_cast<std::uint32_t>(found - active.begin() + 1);
    }
    std::uint32_t GetScreenNumber(std::uint32_t display) override
    {
        std::vector<DisplayInfo> active, screens;
        GetActiveDisplays(active);
        GetScreens(screens);
        // The display is first mapped to the id of its screen, and that id's place in the screen
        // list, from 1, is the number. Without a match the answer is 1.
        const std::uint32_t screen = DisplayQueries::GetScreenOf(active, ResolveDisplay(display));
        const auto found = std::find_if(screens.begin(), screens.end(), [&](const auto& r) { return r.displayId == screen; });
        return found == screens.end() ? 1 : static_cast<std::uint32_t>(found - screens.begin() + 1);
    }
    std::uint32_t FindDisplayByUid(const std::string& uid, bool includeInactive) override
    {
        std::vector<DisplayInfo> records;
        GetDisplays(includeInactive, records);
        for (const auto& record : records) {
            // An empty uid matches nothing, even a display whose own uid is empty. If several
            // displays share a uid, the lowest id wins.
            if (!uid.empty() && DisplayUidOf(record) == uid) {
                return record.displayId;
            }
        }
        return 0;
    }
    std::uint32_t FindDisplayByModelAndSerial(const std::string& model, const std::string& serial, bool includeInactive) override
    {
        std::vector<DisplayInfo> records;
        GetDisplays(includeInactive, records);
        for (const auto& record : records) {
            // Both have to match exactly, the serial as decimal text: a monitor with serial number
            // 0x0A0A is found by "2570". 0 means no match, which no enumerated display has as its
            // id.
            if (record.productId == model && record.serial == serial) {
                return record.displayId;
            }
        }
        return 0;
    }
    std::uint32_t SetCurrentDisplay(std::uint32_t display) override
    {
        // Keeps the resolved id rather than the one passed in, and returns it so the caller learns
        // which display was chosen.
        current_ = ResolveDisplay(display);
        return current_;
    }
    // The first display (in id order) whose first 128 EDID bytes are these.
    std::uint32_t FindDisplayByEdid(const std::uint8_t* edid, std::uint32_t size) override
    {
        // Exactly one 128-byte block is accepted; other sizes find nothing, even if they begin
        // with a known block.
        if (edid == nullptr || size != 128) {
            return 0;
        }
        std::lock_guard lock(mutex_);
        for (const auto& [id, block] : edids_) {
            // Stored EDIDs shorter than 128 bytes are passed over before the comparison, which
            // would read beyond their end. Inactive displays take part, as edids_ holds them too.
            if (block.size() >= 128 && std::equal(block.begin(), block.begin() + 128, edid)) {
                return id;
            }
        }
        return 0;
    }
    std::uint32_t SetCurrentScreen(std::uint32_t display) override { return SetCurrentDisplay(display); }
    std::uint32_t GetCurrentScreen() override
    {
        std::vector<DisplayInfo> active;
        GetActiveDisplays(active);
        return DisplayQueries::GetScreenOf(active, GetCurrentDisplay());
    }
    bool GetScreenInfoByNumber(std::uint32_t number, DisplayInfo& record) override
    {
        std::vector<DisplayInfo> screens;
        GetScreens(screens);
        // Screen numbers start at 1, so 1 reads screens[0]. The test for 0 also keeps number - 1
        // from wrapping around.
        if (number == 0 || number > screens.size()) {
            return false;
        }
        record = screens[number - 1];
        return true;
    }
    bool RefreshAndReport() override
    {
        // Runs on the caller's thread and is done on return; changes made with Amend are lost.
        Enumerate();
        return true;
    }
    void RequestReEnumeration() override { Enumerate(); }
    bool GetAllDisplays(std::vector<DisplayInfo>& records) override
    {
        GetDisplays(true, records);
        return !records.empty();
    }
    // Accepted but not kept: no record changes.
    bool SetDisplayUserData(std::uint32_t, std::uint64_t) override { return true; }
    bool GetOutputTechnology(std::uint32_t, std::int32_t&) override { return false; }
    bool SetNativeResolution(std::uint32_t display) override { return DisplayModes::SetNativeResolution(*this, display); }
    bool ShowIdentification() override { return DispIdentifyWnd::PostShow(); }
    bool RunOnDisplayThread(const Delegate& job, std::shared_ptr<IWorkToken>*) override
    {
        // A held job is reported as accepted just like one that ran. The token pointer is left
        // unset in both cases, so callers cannot count on getting one back.
        if (holding_) {
            std::lock_guard lock(heldMutex_);
            held_.push_back(job);
            return true;
        }
        ++jobsRun_;
        // Invoked with neither lock held, so the job may use the queries or post further jobs.
        job.Invoke(nullptr);
        return true;
    }

    bool GetModeList(std::uint32_t display, std::vector<DisplaySetting>& modes) override
    {
        DisplayInfo record;
        // An unknown display still counts as success and leaves `modes` as the caller passed it.
        if (!GetDisplayInfo(display, record)) {
            return true;
        }
        const std::u16string device = Platform::Utf8ToUtf16(record.adapterDeviceName);
        std::vector<DisplaySetting> list;
        Platform::DEVMODEW mode;
        for (DWORD n = 0; Platform::EnumDisplaySettingsW(device.c_str(), n, &mode); ++n) {
            // One entry per size, with the refresh rates collected in it: 1920x1080 at 60 and at
            // 144 Hz plus 1280x720 at 60 Hz gives two entries, the first size with two rates.
            auto entry = std::find_if(list.begin(), list.end(), [&](const auto& s) {
                return s.width == mode.dmPelsWidth && s.height == mode.dmPelsHeight;
            });
            if (entry == list.end()) {
                list.emplace_back();
                // Taken anew because emplace_back invalidates the end iterator and may move the
                // whole list.
                entry = list.end() - 1;
                entry->width = mode.dmPelsWidth;
                entry->height = mode.dmPelsHeight;
            }
            entry->refreshRates.insert(mode.dmDisplayFrequency);
        }
        // By width, then height, so 1280x720 comes before 1920x1080 whatever order the modes were
        // enumerated in.
        std::sort(list.begin(), list.end(),
                  [](const auto& a, const auto& b) { return std::tie(a.width, a.height) < std::tie(b.width, b.height); });
        modes = std::move(list);
        return true;
    }
    bool GetCurrentMode(std::uint32_t display, DisplaySetting& mode) override
    {
        return DisplayModes::GetCurrentMode(*this, display, mode);
    }
    bool ApplyDisplayMode(std::uint32_t display, Platform::DEVMODEW& mode) override
    {
        return DisplayModes::ApplyDisplayMode(*this, display, mode);
    }
    bool GetCurrentDisplayMode(std::uint32_t display, Platform::DEVMODEW& mode) override
    {
        return DisplayModes::GetCurrentDisplayMode(*this, display, mode);
    }
    bool ChangeModeAsync(std::uint32_t, std::int32_t, std::int32_t, std::int32_t) override { return false; }
    bool SetHotKey(std::uint32_t, std::uint32_t, std::uint32_t, std::string_view) override { return false; }
    bool GetHotKey(std::uint32_t, DisplayHotKey&) override { return false; }
    bool EnableHotKeys(bool) override { return false; }

private:
    // Returns a copy, so the result does not depend on how long the machine it came from lives. Of
    // several monitors with the same device id the first one found is taken.
    static std::optional<Platform::MachineMonitor> FindMonitor(const std::string& deviceId)
    {
        const auto machine = Platform::CurrentMachine();
        for (const auto& adapter : machine->adapters) {
            for (const auto& output : adapter.outputs) {
                for (const auto& monitor : output.monitors) {
                    if (monitor.DeviceId() == deviceId) {
                        return monitor;
                    }
                }
            }
        }
        return std::nullopt;
    }

    std::mutex mutex_;
    std::vector<DisplayInfo> records_;
    std::map<std::uint32_t, std::vector<std::uint8_t>> edids_;
    std::atomic<std::uint32_t> current_{0};
    std::atomic<int> jobsRun_{0};
    std::atomic<bool> holding_{false};
    std::mutex heldMutex_;
    // Filled only while holding_ is set and emptied by RunHeldJobs, in the order of posting.
    std::vector<Delegate> held_;
};

// The same as the displays plug-in (3), ready as soon as it is started.
class MachineDisplaysPlugin : public PlugInBase, public MachineDisplays {
public:
    explicit MachineDisplaysPlugin(IProduct* owner) : PlugInBase(owner, PluginIds::Displays) {}
};

} // namespace Lumira::Testing
