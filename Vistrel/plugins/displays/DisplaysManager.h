// The displays plug-in (PluginIds::Displays): walks the display sources and their
// monitors, numbers every display (monitor << 16) ^ source, describes it from
// its EDID, keeps each display's modes, the current display and screen across
// runs ("control_display_uid", "control_screen_uid"), re-enumerates on its own
// thread 500 ms after a display change and reports "ConfigChanged" or
// "SettingChanged". It owns the resolution hot keys and makes the
// identification window.
#pragma once

#include "Vistrel/core/containers/DisplayInfoMap.h"
#include "Vistrel/core/containers/DisplaySetting.h"
#include "Vistrel/core/events/EventListener.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/features/IDisplayEdid.h"
#include "Vistrel/core/features/IDisplaySettings.h"
#include "Vistrel/core/jobs/LumiraJobBase.h"
#include "Vistrel/core/plugins/PlugInBase.h"
#include "Vistrel/core/threads/WeakLink.h"
#include "Vistrel/plugins/displays/DisplayTopologyCache.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Lumira {

class DisplaySettingManager;
class IStorage;
class LumiraUiThread;

class DisplaysManager : public PlugInBase,
                        public IDisplay,
                        public DisplayTopologyCache,
                        public IDisplaySettings,
                        public IDisplayEdid {
public:
    static constexpr PluginID Id = PluginIds::Displays;
    static constexpr std::uint32_t DefaultReEnumerationDelayMs = 500;
    static constexpr std::size_t EdidSize = 128;

    using ChangeList = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

    explicit DisplaysManager(IProduct* owner);
    ~DisplaysManager() override;

    bool GetName(std::string& name) const override;
    std::int32_t SetReady() override;
    void OnSystemEvent(std::uint32_t eventId, const SystemEventArgs* args) override;

    // Rebuilds the display, EDID and mode maps and chooses the current display
    // and screen.
    virtual void Enumerate();
    // The lowest id becomes current and its uid is stored.
    virtual void SelectFirstDisplay();
    virtual void SelectCurrentScreen();
    // Whether the current display and screen follow each other.
    virtual bool LinksDisplayAndScreen() { return true; }
    // Pairs (previous id or 0, id) for every active display; true when the
    // configuration changed.
    virtual bool CompareWithPrevious(const std::map<std::uint32_t, DisplayInfo>& previous, ChangeList& changes);
    virtual void ScheduleReEnumeration(std::uint32_t delayMs);
    virtual void ScheduleDefaultReEnumeration() { ScheduleReEnumeration(DefaultReEnumerationDelayMs); }
    // The first active display that is the display or lists it among its
    // clones; the display itself when none does.
    virtual std::uint32_t GetScreenOf(std::uint32_t display);
    // The lowest id, active or not; 0 without displays.
    virtual std::uint32_t GetDefaultDisplay();
    virtual bool IsValidDisplay(std::uint32_t display) { return display != 0; }

    // IDisplay
    std::uint32_t GetDisplayNumber(std::uint32_t display) override;
    std::uint32_t ResolveDisplay(std::uint32_t display) override;
    std::uint32_t GetScreenNumber(std::uint32_t display) override;
    std::uint32_t GetScreenByNumber(std::uint32_t number) override;
    std::uint32_t FindDisplayByUid(const std::string& uid, bool includeInactive) override;
    std::uint32_t FindDisplayByModelAndSerial(const std::string& modelId, const std::string& serial,
                                              bool includeInactive) override;
    std::string GetDisplayUid(const DisplayInfo& record, std::string& uid) override;
    std::uint32_t GetCurrentDisplay() override;
    std::uint32_t SetCurrentDisplay(std::uint32_t display) override;
    bool GetDisplayInfo(std::uint32_t display, DisplayInfo& record) override;
    bool GetDisplays(bool includeInactive, std::vector<DisplayInfo>& records) override;
    bool GetActiveDisplays(std::vector<DisplayInfo>& records) override { return GetDisplays(false, records); }
    bool GetEdid(std::uint32_t display, std::uint8_t* buffer, std::uint32_t size) override;
    std::uint32_t FindDisplayByEdid(const std::uint8_t* edid, std::uint32_t size) override;
    std::uint32_t SetCurrentScreen(std::uint32_t display) override;
    std::uint32_t GetCurrentScreen() override;
    bool GetScreenInfoByNumber(std::uint32_t number, DisplayInfo& record) override;
    bool GetScreens(std::vector<DisplayInfo>& screens) override;
    bool SetNativeResolution(std::uint32_t display) override;
    bool ShowIdentification() override;
    bool RefreshAndReport() override;
    void RequestReEnumeration() override { ScheduleDefaultReEnumeration(); }
    bool RunOnDisplayThread(const Delegate& job, std::shared_ptr<IWorkToken>* token) override;
    bool GetAllDisplays(std::vector<DisplayInfo>& records) override;
    bool SetDisplayUserData(std::uint32_t displayId, std::uint64_t value) override;
    bool GetOutputTechnology(std::uint32_t display, std::int32_t& technology) override;

    // IDisplaySettings
    bool GetModeList(std::uint32_t display, std::vector<DisplaySetting>& modes) override;
    bool GetCurrentMode(std::uint32_t display, DisplaySetting& mode) override;
    bool ApplyDisplayMode(std::uint32_t display, Platform::DEVMODEW& mode) override;
    bool GetCurrentDisplayMode(std::uint32_t display, Platform::DEVMODEW& mode) override;
    bool ChangeModeAsync(std::uint32_t display, std::int32_t width, std::int32_t height, std::int32_t refresh) override;
    bool SetHotKey(std::uint32_t type, std::uint32_t modifiers, std::uint32_t virtualKey, std::string_view name) override;
    bool GetHotKey(std::uint32_t type, DisplayHotKey& hotKey) override;
    bool EnableHotKeys(bool enable) override;

    // IDisplayEdid
    bool GetSerialText(std::span<const std::uint8_t> edid, std::string& text) override;
    bool GetMonitorName(std::span<const std::uint8_t> edid, std::string& text) override;
    bool GetModelId(std::span<const std::uint8_t> edid, std::string& text) override;

    DisplaySettingManager* GetDisplaySettingManager() const { return settingManager_.get(); }

protected:
    IStorage* Storage() const;
    DisplayInfoMap& Displays() { return displays_; }
    // Whether the caller runs on the displays manager's own thread.
    bool IsOnDisplayThread() const;
    // Writes "control_display_uid" when the current display has a record.
    void StoreCurrentDisplayUid();
    std::string LoadStoredDisplayUid();
    // The active display whose uid is the stored screen's; 0 without one.
    std::uint32_t FindStoredScreen();
    // At least 0x10000 and held by an active display.
    bool IsActiveDisplayId(std::uint32_t display);
    // The display's screen becomes current; its uid is stored. False when
    // the current screen stays.
    bool SetCurrentScreenId(std::uint32_t display);
    void BuildModeList(const DisplayInfo& record);

    // The way back of the plug-in's jobs, ticks and polls, cut first when it
    // goes; a derived plug-in whose overrides they call cuts it first in its
    // own destructor.
    template <class Part>
    WeakLink<Part> LinkTo(Part* part) const
    {
        return link_.LinkTo(part);
    }
    void CutLink() { link_.Cut(); }

private:
    void RaiseEvent(const DataEventArgs& args);

    DisplayInfoMap displays_;
    LockedMap<std::uint32_t, std::array<std::uint8_t, EdidSize>> edids_;
    LockedMap<std::uint32_t, std::vector<DisplaySetting>> modes_;
    std::atomic<std::uint32_t> currentDisplay_{0};
    std::atomic<std::uint32_t> currentScreen_{0};
    bool remoteDisconnected_ = false;
    std::unique_ptr<LumiraUiThread> worker_;
    // The last re-enumeration's token, and how many are being posted (the
    // posts run outside the lock: on the plug-in's thread the jobs run inline).
    std::mutex jobMutex_;
    std::shared_ptr<IWorkToken> lastJob_;
    int schedules_ = 0;
    std::unique_ptr<DisplaySettingManager> settingManager_;
    EventListener systemListener_;
    WeakLinkOwner<DisplaysManager> link_{this};
};

// Re-enumerates the displays plug-in through its link, held for the
// enumeration; a re-enumeration queued right behind another supersedes it.
class ReEnumDisplayJob : public LumiraJobBase {
public:
    explicit ReEnumDisplayJob(WeakLink<IDisplay> display) : display_(std::move(display)) {}

    // Cancelled, without enumerating, once the plug-in has gone.
    JobResult Execute(IWorkToken* token) override;
    bool IsSameJob(const ILumiraJob* other) const override;

private:
    WeakLink<IDisplay> display_;
};

} // namespace Lumira
