// The per-application presets plug-in (PluginIds::AppSync): follows the
// application in front and has its action apply that application's preset
// to the displays under its window; keeps the configured applications in the
// process's AppSyncConfig, the removed ones in the filter set and file, the
// built-in system applications apart, and announces every change through the
// data events "on_off" and "setting_changed" of source 0.
//
// Threads: window events and data events only post jobs to the plug-in's
// worker, which runs start, the foreground road, saving, removal, display
// changes and the filter's jobs one at a time. IAppSync operations run on
// their callers' threads; the sets are touched only under their own mutexes
// and the records only through AppSyncConfig's locking. A subclass supplies
// the action (NewAction).
#pragma once

#include "Vistrel/appsync/AppID.h"
#include "Vistrel/appsync/AppIdMap.h"
#include "Vistrel/core/events/EventListener.h"
#include "Vistrel/core/features/IAppSync.h"
#include "Vistrel/core/jobs/LumiraJobBase.h"
#include "Vistrel/core/plugins/PlugInBase.h"
#include "Vistrel/core/threads/LumiraThread.h"
#include "Vistrel/core/threads/WeakLink.h"
#include "Vistrel/core/timers/TimerToken.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Lumira {

class AppSyncConfig;
class IDisplay;
class IStorage;

class AppSyncPlugin : public PlugInBase, public IAppSync {
public:
    static constexpr PluginID Id = PluginIds::AppSync;

    // Jobs that collapse when queued back to back.
    static constexpr std::uint64_t StartJobId = 4096;
    static constexpr std::uint64_t SaveJobId = 4098;
    static constexpr std::uint64_t ForegroundJobId = 4099;
    static constexpr std::uint64_t DisplayChangeJobId = 4100;
    // Frame hosts and shell windows are identified once more after this.
    static constexpr UINT_PTR RecheckTimerId = 17;
    static constexpr std::uint32_t RecheckDelayMs = 1000;

    static constexpr const char* EnabledValue = "enable_appsync";
    static constexpr const char* RestoreSubKey = "appsync";
    static constexpr const char* RestoreValue = "en_restore";
    static constexpr const char16_t* AllDisplaysProfile = u"AppSync All Display";

    explicit AppSyncPlugin(IProduct* owner);
    ~AppSyncPlugin() override;

    bool GetName(std::string& name) const override;
    std::int32_t SetReady() override;
    void OnStop() override;
    void OnPluginState(std::uint32_t pluginId, std::int32_t state) override;
    void OnSystemEvent(std::uint32_t eventId, const SystemEventArgs* args) override;
    void OnDataEvent(std::uint32_t sourceId, const DataEventArgs* args) override;

    bool IsSupported() override;
    bool IsEnabled() override;
    bool SetEnabled(bool on) override;
    std::int32_t GetFilterCount() override;
    bool AddApplication(const std::u16string& name, const std::u16string& path) override;
    bool AddApplications(const std::vector<std::u16string>& paths) override;
    bool AddApplicationByPath(const std::u16string& path) override;
    bool RequestSave() override;
    bool SaveIcons(const std::map<std::u16string, HICON>& icons) override;
    bool Refresh() override;
    void ExportSettingIcons() override;
    void CommitChanges() override;
    void SaveAsync() override;
    bool DeleteApplication(std::int32_t id) override;
    bool GetPresets(std::int32_t display, std::vector<std::u16string>& presets) override;
    bool GetPresetNames(std::int32_t display, std::vector<std::u16string>& names) override;
    std::u16string GetDisplayName(const std::u16string& name) override;
    // No entry table is kept: nothing in the system fills one.
    bool GetEntries(std::vector<AppSync::Entry>& entries) override;
    std::int32_t GetSettingCount() override;
    bool CopySettings(AppSync::_SETTING* settings, std::int32_t& count) override;
    bool GetSettings(AppSync::_SETTING* settings, std::int32_t& count) override;
    bool SetAction(std::int32_t id, const std::u16string& preset, bool skip) override;
    bool ReservedQuery1() override { return true; }
    bool ReservedQuery2() override { return true; }
    void ClearFilter() override;
    bool IsFilterOn() override;
    bool IsDesktopWindow(const AppID& app) override;
    bool IsRestoreEnabled() override;
    bool SetRestoreEnabled(bool on) override;
    std::u16string GetRestoreAction() override;
    bool SetRestoreAction(std::int32_t display, const std::u16string& preset) override;
    bool FindSetting(const AppID& app, AppSync::_SETTING& setting) override;
    IAppSyncAction* GetAction() override;

    // The shell's identity ("($WinDir)\explorer.exe").
    static AppID ShellIdentity();
    // String 115, or "none" when no module has it.
    static std::u16string NoPresetText();
    // The local application data's "\Lumira\Tintara\NKVL1.0.0.1\", made when missing.
    static std::u16string ConfigurationFolder();

    // Copies, for callers and tests.
    std::vector<AppID> SystemApplications() const;
    std::vector<AppID> FilteredApplications() const;

    virtual void CreateAction();
    virtual std::unique_ptr<IAppSyncAction> NewAction() = 0;
    virtual void ExportIcons(const AppSync::_SETTING* records, std::int32_t count);
    virtual void OnForegroundChanged();
    virtual void ApplyForApplication(const AppID& app);
    virtual void Start();
    virtual void SaveConfiguration();
    virtual void RemoveApplication(std::int32_t id);
    virtual void OnDisplayChanged();
    virtual void EmptyFilter();
    virtual void OnLanguageChanged();
    // Empty when the display is not known.
    virtual void GetDisplayKey(std::u16string& key, std::int32_t display);
    virtual void LoadRestoreSetting();
    virtual void BuildSystemApplications();
    virtual void AddToFilter(const AppID& app);

    std::u16string GetFilterPath();
    void LoadFilter();
    // False when the file could not be written; the set keeps its entries.
    bool SaveFilter();
    std::u16string GetIconFolder();

protected:
    bool IsReady() const { return GetState() == Ready; }
    IStorage* Storage() const { return storage_; }
    IDisplay* Displays() const { return displays_; }
    // The plug-ins waited for before the start job.
    virtual std::vector<PluginID> Dependencies() const;
    // "enable_appsync" as a number; `missing` when the value is absent.
    std::int32_t ReadEnabledValue(std::int32_t missing);
    // The configuration's folders, as the start sets them.
    void SetConfigurationFolders(AppSyncConfig& config);
    // Saves and switches the configuration's profile; true when it saved.
    bool SetProfile(AppSyncConfig& config, const std::u16string& key);
    // A fresh record of `app` with the no-preset text.
    static AppSync::_SETTING NewRecord(const AppID& app, const std::u16string& preset);
    bool IsFilteredOrSystem(const AppID& app) const;
    // The record Refresh adds for a running application not configured yet.
    virtual AppSync::_SETTING RecordForRunning(const AppID& app, const std::u16string& noPreset);
    void RaiseDataEvent(const char* name);
    // Queues a job on the worker; nothing once the worker is stopped.
    bool Post(std::shared_ptr<LumiraJobBase> job, std::uint64_t jobId, PostKind kind);
    void PostForegroundCheck(PostKind kind);
    void PostStart();
    void StartRecheck();
    void AnnounceReady();
    // Ends the worker and the re-check for good; a subclass calls it first in
    // its destructor, before its own members go while a job may still run.
    void StopWorkerAndTimer();
    // The plug-in's link seen as a subclass, for the subclass's own jobs.
    template <class Self>
    WeakLink<Self> LinkAs(Self* self) const
    {
        return jobLink_.LinkTo(self);
    }

    std::atomic<std::int32_t> enabled_{0};
    std::atomic<std::int32_t> restoreEnabled_{0};
    mutable std::mutex systemAppsMutex_;
    AppIdSet systemApps_;
    mutable std::mutex filterMutex_;
    AppIdSet filter_;

private:
    IStorage* storage_ = nullptr;
    IDisplay* displays_ = nullptr;
    std::unique_ptr<LumiraThread> worker_ = std::make_unique<LumiraThread>();
    // Held for the length of a post (a job the worker runs inline may post
    // again), so the stop cannot delete the worker under a poster.
    WeakLinkOwner<LumiraThread> workerLink_{worker_.get()};
    // The plug-in's own calls hold the action for their length, so a stop on another thread
    // never deletes it under them.
    std::shared_ptr<IAppSyncAction> HeldAction();
    bool AddPreparedRecord(AppSync::_SETTING& record);
    std::mutex actionMutex_;
    std::shared_ptr<IAppSyncAction> ownedAction_;
    std::atomic<IAppSyncAction*> action_{nullptr};
    // The way back of the timer and of the start, cut for good first when the
    // plug-in stops, so no check is set again and no start begins. Held while the timer job posts (an
    // executor may run the check inline, which sets the timer again and holds
    // it once more), so the plug-in cannot go in between.
    WeakLinkOwner<AppSyncPlugin> link_{this};
    // The worker jobs' way back, cut once the worker has stopped: the jobs
    // still queued at the stop (a save, a removal) run first.
    WeakLinkOwner<AppSyncPlugin> jobLink_{this};
    std::mutex timerMutex_;
    TimerToken recheckTimer_;
    EventListener listener_;
};

} // namespace Lumira
