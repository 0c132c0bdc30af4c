/*
 * Applies presets to applications as they come to the front, and answers calls that list, add,
 * change and remove configured applications. Slow work is posted as jobs to one worker: the start,
 * saves, removals and foreground checks. The settings live in the process-wide configuration,
 * fetched anew for each use. The start is posted once the dependencies are ready and announces
 * Ready near its end; the stop cuts the links in a fixed order, so that queued saves still run.
 * The action, the filter, the system list and the timer have a mutex each.
 */
#include "Vistrel/appsync/AppSyncPlugin.h"

#include "Vistrel/appsync/AppDisplayNames.h"
#include "Vistrel/appsync/AppEnumerator.h"
#include "Vistrel/appsync/AppPathText.h"
#include "Vistrel/appsync/AppSyncConfig.h"
#include "Vistrel/appsync/AppSyncDropHandler.h"
#include "Vistrel/appsync/AppSyncFilterFile.h"
#include "Vistrel/appsync/AppSyncIcons.h"
#include "Vistrel/appsync/ForegroundApp.h"
#include "Vistrel/core/events/SystemEventId.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/jobs/ActionJob.h"
#include "Vistrel/core/jobs/MemberFuncJob.h"
#include "Vistrel/core/jobs/MemberFuncJob_T1.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/product/IProduct.h"
#include "Vistrel/core/product/IStorage.h"
#include "Vistrel/core/tables/ResourceStrings.h"
#include "Vistrel/core/threads/IExecute.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"
#include "Platform/desktop/Window.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/KnownFolders.h"
#include "Platform/files/WindowsPath.h"

#include <cstdlib>

namespace Lumira {

namespace {

constexpr UINT NoChangeText = 115;
constexpr std::size_t ClassNameLimit = 199;

AppID SystemApp(const char16_t* path, const char16_t* coreClass)
{
    // Entries given no class keep the window part as the constructor left it.
    AppID app(path, u"($*)", u"", nullptr, 0);
    if (coreClass != nullptr) {
        app.window.className = coreClass;
        app.window.title.clear();
    }
    return app;
}

// As the C library reads a leading decimal number: 0 when there is none.
std::int32_t LeadingNumber(const std::string& text)
{
    // Base 10, and whatever follows the digits is ignored: "12abc" gives 12, "010" gives 10 and
    // "on" gives 0.
    return static_cast<std::int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

// The plug-in whose construction registered the drop handler last; compared, never used.
std::atomic<AppSyncPlugin*>& Registrant()
{
    static std::atomic<AppSyncPlugin*> registrant{nullptr};
    static const bool registered = (Platform::RegisterProcessReset([] { registrant.store(nullptr); }), true);
    (void)registered;
    return registrant;
}

std::u16string DisplayTextOf(const AppID& app) { return app.displayName.empty() ? app.fileName : app.displayName; }

} // namespace

AppSyncPlugin::AppSyncPlugin(IProduct* owner) : PlugInBase(owner, Id)
{
    // The presets page's drops reach the product's plug-in, whichever page took them.
    SetAppSyncDropHandler(&AddDroppedApplications);
    // Remembered so that the destructor can tell whether this object was the last to register.
    Registrant().store(this);
    worker_->Start();
}

AppSyncPlugin::~AppSyncPlugin()
{
    // Listening ends first, so that events stop arriving before the worker they post to goes away.
    listener_.UnlistenAll();
    // OnStop calls this too, so the step has to bear being run twice.
    StopWorkerAndTimer();
    // A plug-in constructed later registered the handler anew: it stays.
    AppSyncPlugin* self = this;
    // The exchange needs a variable it may overwrite, hence the local copy of `this`. With
    // plug-ins A and B built in that order, destroying A finds B in the slot and changes nothing;
    // destroying B empties the slot and takes the handler out.
    if (Registrant().compare_exchange_strong(self, nullptr) && GetAppSyncDropHandler() == &AddDroppedApplications) {
        SetAppSyncDropHandler(nullptr);
    }
    // The bare pointer goes first, so that GetAction answers null before the object can be
    // destroyed. A copy from HeldAction still in use keeps the object alive until it is let go.
    action_.store(nullptr);
    std::lock_guard lock(actionMutex_);
    ownedAction_.reset();
}

bool AppSyncPlugin::GetName(std::string& name) const
{
    name = "AppSyncPlugin";
    return true;
}

std::vector<PluginID> AppSyncPlugin::Dependencies() const { return {PluginIds::Displays, PluginIds::Ddc}; }

// Connects the plug-in to its product and gives back the state it had before. The start is posted
// here when the dependencies are ready by now, otherwise by OnPluginState when the last of them
// reports; Start returns at once if the plug-in is ready already.
std::int32_t AppSyncPlugin::SetReady()
{
    const std::int32_t previous = GetState();
    ChangeState(Starting);
    // Null when the product offers no storage, so each use of `storage_` has to check for that.
    storage_ = dynamic_cast<IStorage*>(GetOwner());
    SetDependencies(Dependencies());
    displays_ = PluginAs<IDisplay>(GetOwner(), PluginIds::Displays);
    if (IProduct* owner = GetOwner()) {
        for (const std::uint32_t id : {SystemEventId::ForegroundChanged, SystemEventId::MoveSizeEnd}) {
            // The cast picks the interface that is called back: system events arrive in
            // OnSystemEvent, data events in OnDataEvent.
            listener_.ListenTyped(owner, id, static_cast<ISystemEvent*>(this));
        }
        for (const PluginID id : {PluginIds::Displays, PluginIds::Preferences}) {
            listener_.ListenTyped(owner, id, static_cast<IDataEvent*>(this));
        }
    }
    if (const auto config = AppSyncConfig::Instance()) {
        config->SetEnabled(enabled_.load());
    }
    if (CheckDependenciesReady()) {
        PostStart();
    }
    return previous;
}

void AppSyncPlugin::OnPluginState(std::uint32_t pluginId, std::int32_t state)
{
    SetDependencyState(pluginId, state);
    // Once the plug-in is ready, later reports from a dependency are recorded but post no further
    // start.
    if (!IsReady() && CheckDependenciesReady()) {
        PostStart();
    }
}

void AppSyncPlugin::PostStart()
{
    // Through the timer's link, cut first at the stop: a start still queued
    // then begins nothing, while the saves and removals queued still run.
    Post(std::make_shared<MemberFuncJob<AppSyncPlugin>>(link_.Link(), &AppSyncPlugin::Start), StartJobId,
         PostKind::InlineOrPriority);
}

void AppSyncPlugin::OnStop()
{
    // The worker has to end before the configuration is released: a queued SaveConfiguration
    // running afterwards would get a new object from Instance, not the one that holds the
    // settings.
    StopWorkerAndTimer();
    AppSyncConfig::Release();
    action_.store(nullptr);
    std::lock_guard lock(actionMutex_);
    ownedAction_.reset();
}

void AppSyncPlugin::StopWorkerAndTimer()
{
    // Both the queued start and the recheck tick go through this link, so neither reaches the
    // object from here on. Jobs made on `jobLink_` can still run.
    link_.Cut();
    {
        // StartRecheck sets the timer under the same lock. A timer it sets just after this finds
        // its link cut when it ticks and does nothing.
        std::lock_guard lock(timerMutex_);
        recheckTimer_.Stop();
    }
    // Waits for a post under way on another thread; a job still running that
    // wants to post later finds no worker.
    workerLink_.Cut();
    // The worker runs what is still queued (a save) before it ends.
    LumiraThread::StopAndDelete(worker_);
    // Last, because queued jobs reach the object through this link: cut before the worker has
    // ended, it would drop a waiting save.
    jobLink_.Cut();
}

bool AppSyncPlugin::Post(std::shared_ptr<LumiraJobBase> job, std::uint64_t jobId, PostKind kind)
{
    job->SetJobId(jobId);
    IExecute* executor = GetExecutor();
    // The hold lasts until the post is done and the cut of this link waits for it, so the worker
    // cannot be deleted during ExecuteOn. After the cut there is no worker to hold and the post
    // answers false.
    const auto worker = workerLink_.Link().Hold();
    return worker && executor != nullptr && executor->ExecuteOn(worker.Get(), Delegate(std::move(job)), nullptr, kind);
}

void AppSyncPlugin::PostForegroundCheck(PostKind kind)
{
    Post(std::make_shared<MemberFuncJob<AppSyncPlugin>>(jobLink_.Link(), &AppSyncPlugin::OnForegroundChanged),
         ForegroundJobId, kind);
}

void AppSyncPlugin::OnSystemEvent(std::uint32_t eventId, const SystemEventArgs*)
{
    if (eventId != SystemEventId::ForegroundChanged && eventId != SystemEventId::MoveSizeEnd) {
        return;
    }
    // Ready first: a stopped plug-in must not make the process's configuration anew.
    if (!IsReady() || enabled_.load() == 0) {
        return;
    }
    // The configuration has a switch of its own, and either one being off stops the check. The
    // work is posted, so the thread that raised the event does not do it.
    const auto config = AppSyncConfig::Instance();
    if (config && config->IsEnabled() != 0) {
        PostForegroundCheck(PostKind::Priority);
    }
}

void AppSyncPlugin::OnDataEvent(std::uint32_t sourceId, const DataEventArgs* args)
{
    // A display change saves one profile and loads another, so it becomes a job. A language change
    // only resets the action and is dealt with at once.
    if (sourceId == PluginIds::Displays) {
        Post(std::make_shared<MemberFuncJob<AppSyncPlugin>>(jobLink_.Link(), &AppSyncPlugin::OnDisplayChanged),
             DisplayChangeJobId, PostKind::InlineOrPriority);
    } else if (sourceId == PluginIds::Preferences && args != nullptr && args->name == "pref.language_changed") {
        OnLanguageChanged();
    }
}

void AppSyncPlugin::RaiseDataEvent(const char* name)
{
    if (IProduct* owner = GetOwner()) {
        // The arguments live on the stack for the length of the call, so listeners must not keep
        // the pointer.
        const DataEventArgs args(name);
        owner->RaiseData(Id, &args);
    }
}

void AppSyncPlugin::AnnounceReady() { ChangeState(Ready); }

// --- start ---------------------------------------------------------------

std::int32_t AppSyncPlugin::ReadEnabledValue(std::int32_t missing)
{
    std::string text;
    // `missing` stands in only when there is no storage or no stored value; a stored text without
    // a number reads as 0.
    if (storage_ == nullptr || !storage_->GetString(IStorage::UserHive, EnabledValue, text, "")) {
        return missing;
    }
    return LeadingNumber(text);
}

std::u16string AppSyncPlugin::ConfigurationFolder()
{
    // The closing backslash is required: SetDataFolder expects a folder that ends with one.
    const std::string folder = Platform::KnownFolderPath(Platform::KnownFolder::LocalAppData) +
                               "\\Lumira\\Tintara\\" + "NKVL" + "1.0.0.1\\";
    if (const auto host = Platform::MapWindowsPath(folder)) {
        static_cast<void>(Platform::CreateDirectoryChain(*host)); // a failure shows when the files are written
    }
    return Platform::Utf8ToUtf16(folder);
}

void AppSyncPlugin::SetConfigurationFolders(AppSyncConfig& config)
{
    const std::u16string folder = ConfigurationFolder();
    config.SetDataFolder(folder);
    config.SetActionFolder(folder);
}

// Brings the plug-in up in the order its parts need each other. Ready comes after the loading,
// because OnSystemEvent and the restore calls turn away a plug-in that is not ready. The closing
// check takes care of the application that is in front already, for which no event need come.
void AppSyncPlugin::Start()
{
    if (IsReady()) {
        return;
    }
    // With nothing stored the feature starts switched on. SetEnabled writes the value back, so it
    // is stored from the first start.
    SetEnabled(ReadEnabledValue(1) != 0);
    CreateAction();
    LoadRestoreSetting();
    BuildSystemApplications();
    LoadFilter();
    if (const auto config = AppSyncConfig::Instance()) {
        // Folders before the profile: SetProfile loads from them straight away.
        SetConfigurationFolders(*config);
        std::u16string key;
        GetDisplayKey(key, 0);
        SetProfile(*config, key.empty() ? std::u16string(AllDisplaysProfile) : key);
        ExportSettingIcons();
    }
    AnnounceReady();
    OnForegroundChanged();
}

// Moves the configuration to another profile. The old one is saved before the name changes, since
// a save after SetProfileName would put the old settings under the new name. True only when a
// named profile was left and its save worked.
bool AppSyncPlugin::SetProfile(AppSyncConfig& config, const std::u16string& key)
{
    const std::u16string current = config.ProfileName();
    // Once the all-displays profile is in use it stays, whatever key is asked for. When Start
    // found no display key, for example, a later display change only saves.
    if (current == AllDisplaysProfile) {
        static_cast<void>(config.Save()); // failures keep the old file; nothing to tell
        return false;
    }
    if (key == current) {
        return false;
    }
    bool saved = false;
    // An empty name means that no profile was loaded yet, so the first call has nothing to save.
    if (!current.empty()) {
        saved = config.Save();
    }
    config.SetProfileName(key);
    config.Load();
    return saved;
}

void AppSyncPlugin::CreateAction()
{
    std::unique_ptr<IAppSyncAction> made = NewAction();
    // Init runs before the action is published, so no other thread meets one that is half set up.
    // NewAction may give nothing; users of the action therefore check for null.
    if (made) {
        made->Init();
    }
    std::lock_guard lock(actionMutex_);
    action_.store(made.get());
    ownedAction_ = std::move(made);
}

// A bare pointer that keeps nothing alive: the caller needs a HeldAction copy for as long as it
// uses the pointer, as GetSettings takes one.
IAppSyncAction* AppSyncPlugin::GetAction() { return action_.load(); }

// The counted copy is taken under the lock, so the action outlives a stop that happens while the
// caller is still working with it.
std::shared_ptr<IAppSyncAction> AppSyncPlugin::HeldAction()
{
    std::lock_guard lock(actionMutex_);
    return ownedAction_;
}

void AppSyncPlugin::LoadRestoreSetting()
{
    std::string text;
    const bool found = storage_ != nullptr && storage_->GetString(IStorage::UserHive, RestoreValue, text, RestoreSubKey);
    // Off when nothing is stored, unlike the main switch, which Start reads with 1 for a missing
    // value.
    restoreEnabled_.store(found ? LeadingNumber(text) : 0);
}

// Fills the set of Windows programs that Refresh leaves out of the list. The last two pairs spell
// out their type, because a pair made with nullptr would be deduced as a different type and the
// list would not compile.
void AppSyncPlugin::BuildSystemApplications()
{
    constexpr const char16_t* Core = u"Windows.UI.Core.CoreWindow";
    std::lock_guard lock(systemAppsMutex_);
    for (const auto& [path, coreClass] : {
             std::pair{u"($WinDir)\\shellexperiencehost.exe", Core},
             std::pair{u"($WinDir)\\searchui.exe", Core},
             std::pair{u"($WinDir)\\windowsinternal.composableshell.experiences.textinput.inputapp.exe", Core},
             std::pair{u"($WinDir)\\lockapp.exe", Core},
             std::pair{u"($WinDir)\\microsoftedgecp.exe", Core},
             std::pair{u"($WinDir)\\startmenuexperiencehost.exe", Core},
             std::pair{u"($WinDir)\\peopleexperiencehost.exe", Core},
             std::pair<const char16_t*, const char16_t*>{u"($WinDir)\\wwahost.exe", nullptr},
             std::pair<const char16_t*, const char16_t*>{u"($WinDir)\\pickerhost.exe", nullptr},
         }) {
        systemApps_.Insert(SystemApp(path, coreClass), {});
    }
    systemApps_.Insert(AppID(u"#dllhost.exe#explorer.exe", u"", u"", nullptr, 0), {});
    systemApps_.Insert(ShellIdentity(), {});
}

// One definition serves the system list, the foreground check and the desktop test, so all three
// compare with the same identity.
AppID AppSyncPlugin::ShellIdentity() { return AppID(u"($WinDir)\\explorer.exe", u"($*)", u"", nullptr, 0); }

std::u16string AppSyncPlugin::NoPresetText()
{
    std::u16string text = Platform::Utf8ToUtf16(LoadResString(NoChangeText));
    // A fixed word steps in when the resource text is empty, so that new records do not start with
    // an empty preset.
    return text.empty() ? u"none" : text;
}

// A copy made under the lock, which the caller can walk while the set itself changes.
std::vector<AppID> AppSyncPlugin::SystemApplications() const
{
    std::lock_guard lock(systemAppsMutex_);
    return systemApps_.Keys();
}

std::vector<AppID> AppSyncPlugin::FilteredApplications() const
{
    std::lock_guard lock(filterMutex_);
    return filter_.Keys();
}

// --- display key, profile -------------------------------------------------

void AppSyncPlugin::GetDisplayKey(std::u16string& key, std::int32_t display)
{
    // Cleared first, so every early return leaves an empty key, which callers take as no display.
    key.clear();
    if (displays_ == nullptr) {
        return;
    }
    // 0 asks for the current display; any other number is used as the index as it stands.
    const std::uint32_t index = display == 0 ? displays_->GetCurrentDisplay() : static_cast<std::uint32_t>(display);
    DisplayInfo record;
    if (!displays_->GetDisplayInfo(index, record)) {
        return;
    }
    std::string uid;
    displays_->GetDisplayUid(record, uid);
    key = Platform::Utf8ToUtf16(uid);
}

void AppSyncPlugin::OnDisplayChanged()
{
    std::u16string key;
    GetDisplayKey(key, 0);
    const auto config = AppSyncConfig::Instance();
    // A display without a key leaves the current profile in place, whereas Start falls back to the
    // all-displays profile.
    if (key.empty() || !config) {
        return;
    }
    SetProfile(*config, key);
    // Announced even when SetProfile found the key unchanged.
    CommitChanges();
}

void AppSyncPlugin::OnLanguageChanged()
{
    if (const auto action = HeldAction()) {
        action->Reset();
    }
}

// --- the foreground road ----------------------------------------------------

void AppSyncPlugin::OnForegroundChanged()
{
    // Finds the application in front, applies its preset and, in two cases, arranges another look
    // a little later. That look runs this method again, so the rechecks go on for as long as one
    // of the cases holds.
    const auto config = AppSyncConfig::Instance();
    if (!config || config->IsEnabled() == 0) {
        return;
    }
    AppID app;
    if (!GetForegroundAppID(app)) {
        return;
    }
    ApplyForApplication(app);
    // On Windows this program owns the frame around Store applications, so the application inside
    // may not be known yet. The other case, with restore switched on, is an Explorer window that
    // is not the desktop.
    const bool frameHost = ContainsText(ToLowerPath(app.path), u"applicationframehost.exe");
    const bool shellWindow = IsRestoreEnabled() && app.Compare(ShellIdentity()) == 0 && !IsDesktopWindow(app);
    if (frameHost || shellWindow) {
        StartRecheck();
    }
}

void AppSyncPlugin::ApplyForApplication(const AppID& app)
{
    std::vector<std::int32_t> displays;
    // Any answer other than 1 ends the matter here, and the action is not asked.
    if (GetDisplaysForApp(*this, displays_, app, &displays) != 1) {
        return;
    }
    if (const auto action = HeldAction()) {
        static_cast<void>(action->ApplyForApp(displays, app)); // the action announces what it changed
    }
}

void AppSyncPlugin::StartRecheck()
{
    IExecute* executor = GetExecutor();
    if (executor == nullptr) {
        return;
    }
    if (link_.IsCut()) {
        return;
    }
    // The tick carries a link instead of the plug-in, so a late one finds nothing to hold after
    // the stop. It only posts the check and does not run it itself.
    auto tick = std::make_shared<ActionJob>([link = link_.Link()](ActionJob&, JobResult&, IWorkToken*) {
        if (const auto plugin = link.Hold()) {
            plugin->PostForegroundCheck(PostKind::Priority);
        }
    });
    std::lock_guard lock(timerMutex_);
    static_cast<void>(executor->SetTimer(RecheckTimerId, RecheckDelayMs, false, tick, &recheckTimer_));
}

bool AppSyncPlugin::IsDesktopWindow(const AppID& app)
{
    if (app.Compare(ShellIdentity()) != 0) {
        return false;
    }
    // Explorer owns both the desktop and the folder windows; the window class tells them apart,
    // "Progman" and "WorkerW" being the classes of the desktop.
    std::string className = Platform::GetClassName(app.window.hwnd);
    // The limit of 199 is far longer than either name compared below, so cutting a class name
    // cannot turn it into a match.
    if (className.size() > ClassNameLimit) {
        className.resize(ClassNameLimit);
    }
    return Platform::EqualsIgnoreCase(className, "Progman") || Platform::EqualsIgnoreCase(className, "WorkerW");
}

// --- switches ---------------------------------------------------------------

bool AppSyncPlugin::IsSupported() { return true; }

bool AppSyncPlugin::IsEnabled() { return enabled_.load() != 0; }

bool AppSyncPlugin::SetEnabled(bool on)
{
    const auto config = AppSyncConfig::Instance();
    if (!config) {
        return IsEnabled();
    }
    // The exchange gives the old value in the same step, so of two callers switching on together
    // only one sees a change. Storage and configuration are written each time, while "on_off" is
    // raised only for a real change.
    const std::int32_t old = enabled_.exchange(on ? 1 : 0);
    if (storage_ != nullptr) {
        storage_->SetString(IStorage::UserHive, EnabledValue, on ? "1" : "0", "");
    }
    config->SetEnabled(on ? 1 : 0);
    if (old != (on ? 1 : 0)) {
        RaiseDataEvent("on_off");
    }
    return IsEnabled();
}

bool AppSyncPlugin::IsRestoreEnabled() { return restoreEnabled_.load() != 0; }

bool AppSyncPlugin::SetRestoreEnabled(bool on)
{
    restoreEnabled_.store(on ? 1 : 0);
    if (storage_ != nullptr) {
        storage_->SetString(IStorage::UserHive, RestoreValue, on ? "1" : "0", RestoreSubKey);
    }
    return restoreEnabled_.load() != 0;
}

std::u16string AppSyncPlugin::GetRestoreAction()
{
    const auto action = HeldAction();
    // During Start the action exists before the plug-in is ready, so both are asked; until then
    // the answer is an empty text.
    return IsReady() && action != nullptr ? action->GetDesktopActionText() : std::u16string();
}

bool AppSyncPlugin::SetRestoreAction(std::int32_t display, const std::u16string& preset)
{
    const auto action = HeldAction();
    return IsReady() && action != nullptr && action->SetDesktopAction(display, preset);
}

// --- adding -------------------------------------------------------------------

AppSync::_SETTING AppSyncPlugin::NewRecord(const AppID& app, const std::u16string& preset)
{
    AppSync::_SETTING record;
    AppSync::SetFieldText(record.preset, preset);
    // The path field takes the key of the identity, not its path.
    AppSync::SetFieldText(record.path, app.GetKey());
    AppSync::SetFieldText(record.displayName, DisplayTextOf(app));
    return record;
}

bool AppSyncPlugin::AddApplicationByPath(const std::u16string& text)
{
    // Splits one text into path and name. A packaged id may bring its name after a comma:
    // "Pkg!App,Mail" gives the path "Pkg!App" and the name "Mail". Without a comma the part after
    // "!" is the name, here "App". Any other text is a file path, named by the file's description
    // or, failing that, by its file name.
    AppSync::_SETTING record;
    AppSync::SetFieldText(record.preset, NoPresetText());
    if (AppID::IsPackagedAppId(text)) {
        const std::size_t comma = text.find(u',');
        if (comma != std::u16string::npos) {
            AppSync::SetFieldText(record.path, std::u16string_view(text).substr(0, comma));
            AppSync::SetFieldText(record.displayName, std::u16string_view(text).substr(comma + 1));
        } else {
            AppSync::SetFieldText(record.path, text);
            const std::size_t bang = text.find(u'!');
            if (bang != std::u16string::npos) {
                AppSync::SetFieldText(record.displayName, std::u16string_view(text).substr(bang + 1));
            }
        }
    } else {
        AppSync::SetFieldText(record.path, text);
        std::u16string name;
        if (!GetFileDescription(text, name)) {
            GetFileNamePart(text, name);
        }
        AppSync::SetFieldText(record.displayName, name);
    }
    return AddPreparedRecord(record);
}

bool AppSyncPlugin::AddApplication(const std::u16string& name, const std::u16string& text)
{
    AppSync::_SETTING record;
    AppSync::SetFieldText(record.preset, NoPresetText());
    // For a text that is no packaged id this stays npos, and substr(0, npos) takes all of it, so a
    // comma in a file path is kept.
    const std::size_t comma = AppID::IsPackagedAppId(text) ? text.find(u',') : std::u16string::npos;
    AppSync::SetFieldText(record.path, std::u16string_view(text).substr(0, comma));
    AppSync::SetFieldText(record.displayName, name);
    return AddPreparedRecord(record);
}

// A record not yet configured is added; one that is (or no configuration) asks for a save.
bool AppSyncPlugin::AddPreparedRecord(AppSync::_SETTING& record)
{
    const auto config = AppSyncConfig::Instance();
    // A record that was added requests no save here; that is left to the caller, as
    // AddApplications does once for its whole batch.
    if (config && config->AddRecords(&record, 1) != 0) {
        return true;
    }
    SaveAsync();
    return false;
}

bool AppSyncPlugin::AddApplications(const std::vector<std::u16string>& paths)
{
    for (const std::u16string& path : paths) {
        static_cast<void>(AddApplicationByPath(path)); // one that is already there requested its save
    }
    SaveAsync();
    return true;
}

bool AppSyncPlugin::IsFilteredOrSystem(const AppID& app) const
{
    {
        // The two locks are taken one after the other and not together, so no order between them
        // has to be kept.
        std::lock_guard lock(filterMutex_);
        if (filter_.Contains(app)) {
            return true;
        }
    }
    std::lock_guard lock(systemAppsMutex_);
    return systemApps_.Contains(app);
}

AppSync::_SETTING AppSyncPlugin::RecordForRunning(const AppID& app, const std::u16string& noPreset)
{
    return NewRecord(app, noPreset);
}

// Adds the running applications that are neither filtered, nor part of the system list, nor
// configured already; true when at least one was new. Only then is a save requested, but the icons
// are exported and the event is raised on every run that has a configuration.
bool AppSyncPlugin::Refresh()
{
    const auto config = AppSyncConfig::Instance();
    if (!config) {
        return false;
    }
    const std::u16string noPreset = NoPresetText();
    std::int32_t added = 0;
    AppEnumerator enumerator;
    AppID app;
    for (bool more = enumerator.First(app); more; more = enumerator.Next(app)) {
        if (IsFilteredOrSystem(app)) {
            continue;
        }
        AppSync::_SETTING record = RecordForRunning(app, noPreset);
        if (config->AddSetting(app, record)) {
            ++added;
        }
    }
    if (added > 0) {
        SaveAsync();
    }
    ExportSettingIcons();
    RaiseDataEvent("setting_changed");
    return added > 0;
}

// --- saving, removal, presets ---------------------------------------------------

bool AppSyncPlugin::RequestSave()
{
    SaveAsync();
    return true;
}

void AppSyncPlugin::SaveAsync()
{
    // Through `jobLink_`, which the stop cuts after the worker has ended, so a save still in the
    // queue gets written.
    Post(std::make_shared<MemberFuncJob<AppSyncPlugin>>(jobLink_.Link(), &AppSyncPlugin::SaveConfiguration),
         SaveJobId, PostKind::InlineOrPriority);
}

void AppSyncPlugin::SaveConfiguration()
{
    if (const auto config = AppSyncConfig::Instance()) {
        static_cast<void>(config->Save()); // a failed write keeps the old file; the next save tries again
    }
}

bool AppSyncPlugin::DeleteApplication(std::int32_t id)
{
    using Job = MemberFuncJob_T1<AppSyncPlugin, void, std::int32_t>;
    // The removal runs as a job, so true says only that it was asked for; its end shows in
    // "setting_changed", which is raised for an unknown id too.
    Post(std::make_shared<Job>(jobLink_.Link(), &AppSyncPlugin::RemoveApplication, id), 0, PostKind::InlineOrPriority);
    return true;
}

void AppSyncPlugin::RemoveApplication(std::int32_t id)
{
    if (const auto config = AppSyncConfig::Instance()) {
        // The stored identity itself: one rebuilt from the lower-cased path
        // would miss a host form that keeps its name's capitals.
        AppID identity;
        // The identity has to be fetched before the record is removed, because it is looked up by
        // the record's id and used afterwards.
        if (config->GetIdentityById(identity, id)) {
            config->RemoveSetting(id);
            SaveAsync();
            AddToFilter(identity);
        }
    }
    RaiseDataEvent("setting_changed");
}

void AppSyncPlugin::AddToFilter(const AppID&) {}

bool AppSyncPlugin::SetAction(std::int32_t id, const std::u16string& preset, bool skip)
{
    // With `skip` set the call counts as done and nothing is changed.
    if (skip) {
        return true;
    }
    const auto config = AppSyncConfig::Instance();
    if (!config) {
        return true;
    }
    std::u16string name = preset;
    if (const auto action = HeldAction()) {
        // The action may replace the text in place with the name it uses for the preset; without
        // an action the text is stored as it came.
        action->ToPresetName(name);
    }
    // Choosing the preset a record already has writes nothing. An unknown id gives false as well,
    // though this method still answers true.
    if (config->SetPreset(id, name)) {
        SaveAsync();
    }
    return true;
}

bool AppSyncPlugin::GetPresets(std::int32_t display, std::vector<std::u16string>& presets)
{
    const auto action = HeldAction();
    return action != nullptr && action->GetPresets(display, presets);
}

bool AppSyncPlugin::GetPresetNames(std::int32_t display, std::vector<std::u16string>& names)
{
    const auto action = HeldAction();
    return action != nullptr && action->GetPresetTexts(display, names);
}

std::u16string AppSyncPlugin::GetDisplayName(const std::u16string& name) { return name; }

bool AppSyncPlugin::GetEntries(std::vector<AppSync::Entry>& entries)
{
    entries.clear();
    return true;
}

std::int32_t AppSyncPlugin::GetSettingCount()
{
    const auto config = AppSyncConfig::Instance();
    return config ? static_cast<std::int32_t>(config->SettingCount()) : 0;
}

// Gives the records as stored, while GetSettings gives them with the texts shown to the user.
// Without a configuration the count becomes 0, so a caller that looks only at the count reads no
// records.
bool AppSyncPlugin::CopySettings(AppSync::_SETTING* settings, std::int32_t& count)
{
    const auto config = AppSyncConfig::Instance();
    if (!config) {
        count = 0;
        return false;
    }
    config->GetSettings(settings, count);
    return true;
}

bool AppSyncPlugin::GetSettings(AppSync::_SETTING* settings, std::int32_t& count)
{
    const auto config = AppSyncConfig::Instance();
    if (!config) {
        count = 0;
        return false;
    }
    const auto held = HeldAction(); // GetLocalizedSettings asks GetAction
    config->GetLocalizedSettings(settings, this, count);
    return true;
}

bool AppSyncPlugin::FindSetting(const AppID& app, AppSync::_SETTING& setting)
{
    const auto config = AppSyncConfig::Instance();
    return config && config->HasPreset(app, setting);
}

// --- icons --------------------------------------------------------------------

void AppSyncPlugin::ExportSettingIcons()
{
    const auto config = AppSyncConfig::Instance();
    if (!config) {
        return;
    }
    // The number and the records are asked for in two separate calls, so the list can change in
    // between.
    std::vector<AppSync::_SETTING> records(static_cast<std::size_t>(std::max(GetSettingCount(), 0)));
    auto count = static_cast<std::int32_t>(records.size());
    config->GetSettings(records.data(), count);
    // The smaller number keeps the export inside the vector: with room for 3 records and a
    // reported count of 4, 3 are exported.
    ExportIcons(records.data(), std::min(count, static_cast<std::int32_t>(records.size())));
}

void AppSyncPlugin::CommitChanges()
{
    // Icons before the event, so that a listener reloading the list finds the export already done.
    ExportSettingIcons();
    RaiseDataEvent("setting_changed");
}

// The qualified name is needed to reach the free function, which the member of the same name would
// hide. Without storage the folder is empty and callers save no icons.
std::u16string AppSyncPlugin::GetIconFolder() { return storage_ != nullptr ? Lumira::GetIconFolder(*storage_) : u""; }

bool AppSyncPlugin::SaveIcons(const std::map<std::u16string, HICON>& icons)
{
    const std::u16string folder = GetIconFolder();
    if (!folder.empty()) {
        SaveIconsTo(folder, icons);
    }
    return true;
}

void AppSyncPlugin::ExportIcons(const AppSync::_SETTING* records, std::int32_t count)
{
    const auto config = AppSyncConfig::Instance();
    const std::u16string folder = GetIconFolder();
    if (config && !folder.empty() && count > 0) {
        ExportIconsTo(folder, records, count, *config);
    }
}

// --- the filter -------------------------------------------------------------------

std::int32_t AppSyncPlugin::GetFilterCount()
{
    std::lock_guard lock(filterMutex_);
    return static_cast<std::int32_t>(filter_.Size());
}

bool AppSyncPlugin::IsFilterOn()
{
    std::lock_guard lock(filterMutex_);
    return !filter_.Empty();
}

void AppSyncPlugin::ClearFilter()
{
    // Done as a job, so the set may still hold its entries when this returns.
    Post(std::make_shared<MemberFuncJob<AppSyncPlugin>>(jobLink_.Link(), &AppSyncPlugin::EmptyFilter), 0,
         PostKind::InlineOrPriority);
}

std::u16string AppSyncPlugin::GetFilterPath() { return storage_ != nullptr ? Lumira::GetFilterPath(*storage_) : u""; }

void AppSyncPlugin::LoadFilter()
{
    const std::u16string path = GetFilterPath();
    if (path.empty()) {
        return;
    }
    // Read without the lock; a file that cannot be read leaves the set as it is.
    const auto identities = ReadFilterFile(path);
    if (!identities) {
        return;
    }
    std::lock_guard lock(filterMutex_);
    // Clearing and filling share one lock, so a reader sees either the old set or the complete new
    // one.
    filter_.Clear();
    for (const AppID& app : *identities) {
        filter_.Insert(app, {});
    }
}

bool AppSyncPlugin::SaveFilter()
{
    // Works on a copy, so the filter lock is not held while the file is written.
    const std::vector<AppID> copy = FilteredApplications();
    const std::u16string path = GetFilterPath();
    return !path.empty() && WriteFilterFile(path, copy);
}

void AppSyncPlugin::EmptyFilter()
{
    {
        // The lock covers the set and not the deletion. The file has to go as well, or the next
        // LoadFilter would fill the set from it again.
        std::lock_guard lock(filterMutex_);
        filter_.Clear();
    }
    const std::u16string path = GetFilterPath();
    if (!path.empty()) {
        static_cast<void>(DeleteFilterFile(path)); // a missing file is what was asked for
    }
}

} // namespace Lumira
