// Doubles of the plug-ins that Vistrel's pipe commands reach: displays (3),
// on-screen display (11), the DDC plug-in's night schedule (2), desktop
// partition (1), per-application presets (0) and colour modes (27). Each
// records what it was asked and answers from public fields.
#pragma once

#include "Vistrel/core/features/VcpCodes.h"
#include "Vistrel/plugins/testing/MachineDisplays.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"

#include "Vistrel/core/features/IAppSync.h"
#include "Vistrel/core/features/IColorControl3dLutOnly.h"
#include "Vistrel/core/features/IDesktopPartition.h"
#include "Vistrel/core/features/IDisplayPoll.h"
#include "Vistrel/core/features/IDisplay_NorvikAIO.h"
#include "Vistrel/core/features/INightModeSchedule.h"
#include "Vistrel/core/features/IOsd.h"
#include "Vistrel/core/features/IOsdPoll.h"
#include "Vistrel/core/plugins/PlugInBase.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace Lumira::Testing {

// What the on-screen-display double was asked to write: display, code, value.
using OsdWrite = std::tuple<std::uint32_t, std::uint8_t, std::uint16_t>;

// The displays plug-in with two named-or-not displays, two screens, an HDR
// state and its two polls.
class DisplaysDouble : public PlugInBase,
                       public Testing::MachineDisplays,
                       public IDisplay_NorvikAIO,
                       public IDisplayPoll {
public:
    explicit DisplaysDouble(IProduct* owner) : PlugInBase(owner, PluginIds::Displays) {}
    // Both records are rebuilt on each call and only the first gets a name, so a caller has to
    // cope with a named and an unnamed display in one list. Whatever the caller's vector held
    // before is dropped.
    bool GetActiveDisplays(std::vector<DisplayInfo>& records) override
    {
        records.assign(2, {});
        records[0].monitorName = "Vistrel Panel";
        return true;
    }
    // Number 1 becomes 0x10001 and number 2 becomes 0x20001. There is no check that the display
    // exists, so number 0 gives 1 and number 9 gives 0x90001.
    std::uint32_t ResolveDisplay(std::uint32_t number) override { return 0x10000 * number + 1; }
    std::uint32_t GetCurrentDisplay() override { return current; }
    // Takes any id and returns it. GetCurrentDisplay and GetScreenNumber follow the new value from
    // then on.
    std::uint32_t SetCurrentDisplay(std::uint32_t display) override { return current = display; }
    // Starts as the id that ResolveDisplay gives for number 1, so display 1 is the current one
    // until a test or a command changes it.
    std::uint32_t current = 0x10001;
    // Two screens with default fields and no names, unlike GetActiveDisplays, which names its
    // first record.
    bool GetScreens(std::vector<DisplayInfo>& screens) override
    {
        screens.assign(2, {});
        return true;
    }
    // The screen of the current display, told apart from any screen number.
    std::uint32_t GetScreenNumber(std::uint32_t display) override { return display == current ? 7 : 0; }

    bool IsHdrOn() override { return hdrOn; }
    std::int32_t GetProductDisplay() override { return 0; }
    void SetProductDisplay(std::int32_t) override {}
    bool hdrOn = false;

    // Nothing is polled: the request is only noted. The last argument is ignored, so a test can't
    // see it in `polls`.
    void EnableProfilePolling(bool on, std::uint32_t intervalMs, std::uint32_t) override
    {
        polls.emplace_back("profile", on, intervalMs);
    }
    void EnableHdrPolling(bool on, std::uint32_t intervalMs, std::uint32_t) override
    {
        polls.emplace_back("hdr", on, intervalMs);
    }
    // Poll name, on or off, interval in milliseconds. Both kinds of poll share this list in the
    // order of the calls, so the name is what tells them apart.
    std::vector<std::tuple<std::string, bool, std::uint32_t>> polls;
};

// The on-screen-display plug-in with one range for every code; it may start
// without becoming ready.
class OsdDouble : public PlugInBase, public IOsd, public IOsdPoll {
public:
    explicit OsdDouble(IProduct* owner, bool ready = true) : PlugInBase(owner, PluginIds::Osd), ready_(ready) {}
    using PlugInBase::ChangeState;
    // With `ready_` false the state stays where it was and is returned unchanged, so a start that
    // asks for readiness doesn't get it. BecomeReady can still move the plug-in on later.
    std::int32_t SetReady() override { return ready_ ? PlugInBase::SetReady() : GetState(); }
    // Goes straight to ChangeState and doesn't look at `ready_`, so it also works on a double
    // built with `ready` false.
    void BecomeReady() { ChangeState(Ready); }

    std::uint16_t minimum = 0;
    std::uint16_t maximum = 255;
    // The value that reads report. Writes never change it: after SetValueAsync stores 40 in
    // `written`, GetValue still answers 128 until the test sets this field itself.
    std::uint16_t current = 128;
    std::vector<OsdWrite> written;
    std::vector<std::pair<std::uint32_t, std::uint8_t>> refreshed;
    std::vector<std::uint16_t> supported;
    std::vector<std::tuple<std::string, bool, std::uint32_t>> polls;

    // Display and code are ignored, so brightness on one display and volume on another read the
    // same three fields.
    bool QueryValue(std::uint32_t, std::uint8_t, std::uint16_t& low, std::uint16_t& high, std::uint16_t& value) override
    {
        low = minimum;
        high = maximum;
        value = current;
        return true;
    }
    bool GetValue(std::uint32_t display, std::uint8_t code, std::uint16_t& low, std::uint16_t& high,
                  std::uint16_t& value) override
    {
        return QueryValue(display, code, low, high, value);
    }
    // Accepts every value, even one outside `minimum` and `maximum`, and keeps it as it came, so a
    // test sees exactly what the caller computed.
    bool SetValueAsync(std::uint32_t display, std::uint8_t code, std::uint16_t value) override
    {
        written.emplace_back(display, code, value);
        return true;
    }
    // The direct write fails and leaves no entry in `written`; only SetValueAsync records.
    bool SetValue(std::uint32_t, std::uint8_t, std::uint16_t) override { return false; }
    bool RefreshValue(std::uint32_t display, std::uint8_t code) override
    {
        refreshed.emplace_back(display, code);
        return true;
    }
    // The result depends on the code alone. Volume answers false although `values` has been
    // filled, and any other code answers true even when `supported` is empty.
    bool GetSupportedValues(std::uint32_t, std::uint8_t code, std::vector<std::uint16_t>& values) override
    {
        values = supported;
        return code != VcpCode::Volume;
    }
    void ApplyViewMode(std::uint32_t, std::uint16_t) override {}
    bool RestoreFactoryDefaults(std::uint32_t) override { return false; }
    bool RefreshValues(std::uint32_t, const std::vector<std::uint8_t>&, PostKind) override { return false; }
    bool PostJob(const std::shared_ptr<ILumiraJob>&, std::shared_ptr<IWorkToken>*) override { return false; }
    bool GetValueForService(std::uint32_t, std::uint8_t, std::uint16_t&, std::uint16_t&, std::uint16_t&) override
    {
        return false;
    }
    bool SwitchToComputerInput(std::uint32_t) override { return false; }
    bool SwitchToExternalInput(std::uint32_t) override { return false; }

    // Shares `polls` with SetScalerPolling, so the list also shows the order in which the two were
    // switched.
    void SetInputPolling(bool on, std::uint32_t intervalMs) override { polls.emplace_back("input", on, intervalMs); }
    void SetScalerPolling(bool on, std::uint32_t intervalMs) override { polls.emplace_back("scaler", on, intervalMs); }

private:
    bool ready_;
};

// A night schedule kept in fields, for the DDC plug-in's doubles.
class NightScheduleDouble : public INightModeSchedule {
public:
    bool enabled = false;
    // Hour, then minute. The default span runs from 22:30 to 6:15 and so crosses midnight, with a
    // begin hour larger than the end hour.
    std::int32_t begin[2] = {22, 30};
    std::int32_t end[2] = {6, 15};
    std::map<std::uint32_t, std::int32_t> modes;
    // What GetNightMode answers for a display without a mode of its own.
    std::int32_t defaultMode = 9;
    std::vector<std::int32_t> values;
    // One answer for all displays, returned as it is by IsDisplayKnown.
    std::int32_t known = 0;
    // Filled by OnDisplayModeSet only. A mode given through SetNightMode goes to `modes` instead,
    // so the two routes can be checked apart.
    std::vector<std::pair<std::uint32_t, std::int32_t>> modesSet;
    std::vector<std::pair<bool, std::uint32_t>> polls;

    bool IsEnabled() override { return enabled; }
    void SetEnabled(bool on) override { enabled = on; }
    bool GetBeginTime(std::int32_t& hour, std::int32_t& minute) override
    {
        hour = begin[0];
        minute = begin[1];
        return true;
    }
    // Stores both numbers without a range check and reports success, so an hour of 25 would be
    // kept and read back by GetBeginTime.
    bool SetBeginTime(std::int32_t hour, std::int32_t minute) override
    {
        begin[0] = hour;
        begin[1] = minute;
        return true;
    }
    bool GetEndTime(std::int32_t& hour, std::int32_t& minute) override
    {
        hour = end[0];
        minute = end[1];
        return true;
    }
    bool SetEndTime(std::int32_t hour, std::int32_t minute) override
    {
        end[0] = hour;
        end[1] = minute;
        return true;
    }
    // Uses find and not the index operator, so that asking adds no entry to `modes`. A display set
    // to mode 0 answers 0, while one that was never set answers `defaultMode`, 9 unless changed.
    std::int32_t GetNightMode(std::uint32_t display) override
    {
        const auto found = modes.find(display);
        return found != modes.end() ? found->second : defaultMode;
    }
    bool SetNightMode(std::uint32_t display, std::int32_t mode) override
    {
        modes[display] = mode;
        return true;
    }
    // Replaces the caller's list and returns its length, so an empty `values` gives 0 and an empty
    // list. The display makes no difference.
    std::int32_t GetNightModeValues(std::uint32_t, std::vector<std::int32_t>& out) override
    {
        out = values;
        return static_cast<std::int32_t>(values.size());
    }
    void Poll() override {}
    std::int32_t IsDisplayKnown(std::uint32_t) override { return known; }
    void OnDisplayModeSet(std::uint32_t display, std::int32_t mode) override { modesSet.emplace_back(display, mode); }
    void SetPolling(bool on, std::uint32_t intervalMs) override { polls.emplace_back(on, intervalMs); }
};

// The DDC plug-in as far as its night schedule goes.
class NightDouble : public PlugInBase, public NightScheduleDouble {
public:
    explicit NightDouble(IProduct* owner) : PlugInBase(owner, PluginIds::Ddc) {}
};

// The desktop-partition plug-in with its master switch, a fixed layout answer and lists of what
// was asked. Setters record their arguments but don't feed the getters, apart from SetEnabled.
class PartitionDouble : public PlugInBase, public IDesktopPartition {
public:
    explicit PartitionDouble(IProduct* owner) : PlugInBase(owner, PluginIds::Partition) {}
    using PlugInBase::ChangeState;
    bool on = false;
    std::vector<std::pair<std::uint32_t, std::int32_t>> layoutsSet;
    std::vector<std::uint32_t> shown;
    // Every display number passed to GetLayoutType, repeats included, also when the answer was -1.
    std::vector<std::uint32_t> asked;
    // The layouts GetTemplateLayoutTypes offers; none while empty.
    std::vector<std::int32_t> templateTypes;
    int identified = 0;
    std::int32_t GetLayoutType(std::uint32_t display) override
    {
        asked.push_back(display);
        // 7 is the screen number that DisplaysDouble gives for the current display. Layout 12
        // therefore comes back only to a caller that first turned the display into its screen
        // number; passing 0x10001 itself gets -1.
        return display == 7 ? 12 : -1;
    }
    // Returns the layout it was given as the one now in force. GetLayoutType doesn't learn of it:
    // after setting 5 on screen 7 it still answers 12.
    std::int32_t SetLayoutType(std::uint32_t display, std::int32_t layout) override
    {
        layoutsSet.emplace_back(display, layout);
        return layout;
    }
    void ShowGridsDefault(std::uint32_t display) override { shown.push_back(display); }
    bool IsEnabled() override { return on; }
    void SetEnabled(bool enabled) override { on = enabled; }
    // Not reached by the pipe commands.
    bool GetLayoutRects(std::uint32_t, DPRects&) override { return false; }
    bool GetTemplateRects(std::uint32_t, DPRects&, std::int32_t) override { return false; }
    bool GetTemplateRectsDefault(std::uint32_t, DPRects&) override { return false; }
    bool SetTemplateRects(std::uint32_t, const DPRects&, std::int32_t) override { return false; }
    bool SetTemplateRectsDefault(std::uint32_t, const DPRects&) override { return false; }
    bool GetDefaultGrid(std::uint32_t, DPRects&) override { return false; }
    void IdentifyGrids() override { ++identified; }
    void ShowGrids(std::uint32_t, std::int32_t) override {}
    // Doesn't follow `on`: the answer for a single display is false even while IsEnabled says
    // true.
    bool IsEnabledOn(std::uint32_t) override { return false; }
    bool SetEnabledOn(std::uint32_t, bool) override { return false; }
    void LoadDisplayLayouts() override {}
    bool StoreLayoutType(std::uint32_t, std::int32_t) override { return false; }
    std::uint32_t GetFeatureFlagsFor(std::uint32_t) override { return 0; }
    std::uint32_t GetFeatureFlags() override { return 0; }
    void SnapWindowAt(std::uint32_t, std::uint32_t, std::uint32_t, HWND, std::uint32_t) override {}
    void SnapWindowToCell(std::uint32_t, std::uint32_t, std::uint32_t, HWND, std::uint32_t) override {}
    // The delegate is neither run nor kept, and the token is left untouched, so code that waits
    // for the job's effect must handle the false result.
    bool RunOnJobThread(const Delegate&, std::shared_ptr<IWorkToken>*, PostKind) override { return false; }
    bool RunOnWindowThread(const Delegate&, std::shared_ptr<IWorkToken>*, PostKind) override { return false; }
    // The result says whether there is anything in the list, so an empty `templateTypes` both
    // clears the caller's list and answers false.
    bool GetTemplateLayoutTypes(std::vector<std::int32_t>& types) override
    {
        types = templateTypes;
        return !types.empty();
    }
    std::int32_t TemplateIndexOf(std::int32_t) override { return 0; }
    std::int32_t GetCurrentTemplateType() override { return 0; }
    bool IsTemplateLayout(std::int32_t) override { return false; }
    bool IsSnappableWindow(HWND) override { return false; }
};

// The per-application presets plug-in with a list of entries.
class AppSyncDouble : public PlugInBase, public IAppSync {
public:
    explicit AppSyncDouble(IProduct* owner) : PlugInBase(owner, PluginIds::AppSync) {}
    using PlugInBase::ChangeState;
    std::vector<std::pair<std::u16string, std::u16string>> entries; // display name, preset; ids from 100
    // Name and path as AddApplication received them. They don't join `entries`, so the setting
    // count stays the same after an add.
    std::vector<std::pair<std::u16string, std::u16string>> added;
    std::vector<std::int32_t> deleted;
    std::vector<std::tuple<std::int32_t, std::u16string, bool>> actions;
    std::vector<std::u16string> presetNames;
    int saves = 0;
    int refreshes = 0;
    bool on = false;
    // The presets page's calls.
    bool supported = true;
    bool restoreOn = false;
    bool filterOn = false;
    std::u16string restoreAction;
    std::vector<std::vector<std::u16string>> addedPaths;
    int commits = 0;
    int filterClears = 0;

    bool IsSupported() override { return supported; }
    bool IsEnabled() override { return on; }
    // Returns the new state, not a mark of success: switching off gives false. SetRestoreEnabled
    // works the same way.
    bool SetEnabled(bool enabled) override { return on = enabled; }
    std::int32_t GetFilterCount() override { return 0; }
    bool AddApplication(const std::u16string& name, const std::u16string& path) override
    {
        added.emplace_back(name, path);
        return true;
    }
    bool AddApplications(const std::vector<std::u16string>& paths) override
    {
        addedPaths.push_back(paths);
        return true;
    }
    bool AddApplicationByPath(const std::u16string&) override { return false; }
    // The counter is raised before the comparison, so the first call already compares 1 with 0 and
    // answers true. Refresh counts in the same way.
    bool RequestSave() override { return ++saves > 0; }
    bool SaveIcons(const std::map<std::u16string, HICON>&) override { return false; }
    bool Refresh() override { return ++refreshes > 0; }
    void ExportSettingIcons() override {}
    void CommitChanges() override { ++commits; }
    void SaveAsync() override {}
    // Only notes the id. The entry stays in `entries` and keeps its id in the next GetSettings,
    // and an id that no entry has is accepted too.
    bool DeleteApplication(std::int32_t id) override
    {
        deleted.push_back(id);
        return true;
    }
    // The same names for any id, and the same list that GetPresetNames returns, so a test can't
    // tell from the answer which of the two was called.
    bool GetPresets(std::int32_t, std::vector<std::u16string>& names) override
    {
        names = presetNames;
        return true;
    }
    bool GetPresetNames(std::int32_t, std::vector<std::u16string>& names) override
    {
        names = presetNames;
        return true;
    }
    std::u16string GetDisplayName(const std::u16string& name) override { return name; }
    // Succeeds with an empty list whatever `entries` holds. The entries are visible only through
    // GetSettingCount, GetSettings and CopySettings.
    bool GetEntries(std::vector<AppSync::Entry>& list) override
    {
        list.clear();
        return true;
    }
    std::int32_t GetSettingCount() override { return static_cast<std::int32_t>(entries.size()); }
    bool CopySettings(AppSync::_SETTING* settings, std::int32_t& count) override { return GetSettings(settings, count); }
    // `count` goes in as the room in `settings` and comes out as the number of slots filled. The
    // array must have at least that many slots; with a count of 0 it isn't touched.
    bool GetSettings(AppSync::_SETTING* settings, std::int32_t& count) override
    {
        // With two entries, a count of 5 becomes 2, a count of 1 stays 1 and a count of -1 becomes
        // 0, so the loop never reads past `entries`.
        count = std::clamp<std::int32_t>(count, 0, static_cast<std::int32_t>(entries.size()));
        for (std::int32_t i = 0; i < count; ++i) {
            // Resets the slot first, because the copies below write only as many characters as the
            // text has and would otherwise leave the tail of an older, longer name.
            settings[i] = AppSync::_SETTING{};
            // The id comes from the position: the first entry is 100, the second 101. Inserting or
            // removing an entry in a test shifts the ids behind it.
            settings[i].id = 100 + i;
            // Full fields with no terminating zero are allowed.
            std::copy_n(entries[i].first.begin(), std::min<std::size_t>(entries[i].first.size(), 300),
                        settings[i].displayName);
            // Cut at 300 UTF-16 units like the name above: a preset of 350 units loses its last
            // 50, and one of exactly 300 fills the field.
            std::copy_n(entries[i].second.begin(), std::min<std::size_t>(entries[i].second.size(), 300),
                        settings[i].preset);
        }
        return true;
    }
    // Recorded in `actions` only; the preset of the entry in `entries` doesn't change.
    bool SetAction(std::int32_t id, const std::u16string& preset, bool skip) override
    {
        actions.emplace_back(id, preset, skip);
        return true;
    }
    bool ReservedQuery1() override { return true; }
    bool ReservedQuery2() override { return true; }
    void ClearFilter() override { ++filterClears; }
    bool IsFilterOn() override { return filterOn; }
    bool IsDesktopWindow(const AppID&) override { return false; }
    bool IsRestoreEnabled() override { return restoreOn; }
    bool SetRestoreEnabled(bool enabled) override { return restoreOn = enabled; }
    std::u16string GetRestoreAction() override { return restoreAction; }
    // The first argument is dropped and the last preset wins. GetRestoreAction reads it back.
    bool SetRestoreAction(std::int32_t, const std::u16string& preset) override
    {
        restoreAction = preset;
        return true;
    }
    // Reports no match and leaves the caller's setting as it was.
    bool FindSetting(const AppID&, AppSync::_SETTING&) override { return false; }
    IAppSyncAction* GetAction() override { return nullptr; }
};

// The colour-mode plug-in, which notes each mode by display. SetColorMode records even while
// `supported` is false, so a test can see whether the caller checked Is3DLutSupported first.
class ColorModeDouble : public PlugInBase, public IColorControl3dLutOnly {
public:
    explicit ColorModeDouble(IProduct* owner) : PlugInBase(owner, PluginIds::ColorModes) {}
    bool supported = true;
    // The modes applied, by display.
    std::vector<std::pair<std::uint32_t, std::string>> applied;
    bool IsAvailable() override { return true; }
    void SetColorMode(std::uint32_t display, const std::string& mode) override { applied.emplace_back(display, mode); }
    bool Is3DLutSupported() override { return supported; }
};

// Which plug-ins the product has.
struct Plugins {
    bool night = true;
    bool partition = true;
    bool appSync = true;
    bool colorMode = true;
    // Has an effect only while `osd` is true; it is handed to OsdDouble as its `ready` argument.
    bool osdReady = true;
    bool osd = true;
};


// Registers the doubles and makes each one, so that a server thread only
// ever finds them.
inline void AddServicePluginDoubles(FakeProduct& product, Plugins plugins = {})
{
    // The displays double has no switch in Plugins and is registered in every case.
    product.Register(PluginIds::Displays, MakePluginFactory([](IProduct* owner) { return new DisplaysDouble(owner); }));
    // Copied into a local so that the factory captures a plain bool by value and doesn't depend on
    // the `plugins` parameter, which ends with this function.
    const bool osdReady = plugins.osdReady;
    if (plugins.osd) {
        product.Register(PluginIds::Osd, MakePluginFactory([osdReady](IProduct* owner) { return new OsdDouble(owner, osdReady); }));
    }
    if (plugins.night) {
        product.Register(PluginIds::Ddc, MakePluginFactory([](IProduct* owner) { return new NightDouble(owner); }));
    }
    if (plugins.partition) {
        product.Register(PluginIds::Partition, MakePluginFactory([](IProduct* owner) { return new PartitionDouble(owner); }));
    }
    if (plugins.appSync) {
        product.Register(PluginIds::AppSync, MakePluginFactory([](IProduct* owner) { return new AppSyncDouble(owner); }));
    }
    if (plugins.colorMode) {
        product.Register(PluginIds::ColorModes, MakePluginFactory([](IProduct* owner) { return new ColorModeDouble(owner); }));
    }
    // Runs after all registrations, since a plug-in can be made only once its factory is known.
    // The list is fixed, so an id whose switch is off is asked for as well, and the results are
    // not used.
    for (PluginID id : {PluginIds::AppSync, PluginIds::Partition, PluginIds::Ddc, PluginIds::Displays, PluginIds::Osd, PluginIds::ColorModes}) {
        product.GetPlugin(id);
    }
}

} // namespace Lumira::Testing
