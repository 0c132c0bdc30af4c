/*
 * Ties display presets to applications on top of what AppSyncPlugin does. Start prepares
 * everything in order: the action, the filter, the localised names, the configuration's profile
 * and then defaultApps_, filled from the DefaultRows table, before it announces ready and looks at
 * the application in front. Afterwards RecordForRunning asks defaultApps_ ahead of the base class,
 * also for the applications that ClearFilter brings back through a posted job. The English names
 * in the table link the parts: records store them, GetDisplayName translates them, and SetAction
 * recognises the desktop entry by one of them.
 */
#include "Vistrel/appsync/AppSyncPlugin_NorvikAIO.h"

#include "Vistrel/appsync/AppInfo.h"
#include "Vistrel/appsync/AppSyncAction_NorvikAIO.h"
#include "Vistrel/appsync/AppSyncConfig.h"
#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/features/IDisplay_NorvikAIO.h"
#include "Vistrel/core/jobs/MemberFuncJob.h"
#include "Vistrel/core/product/IStorage.h"
#include "Vistrel/core/tables/ResourceStrings.h"

#include "Platform/core/Text.h"

#include <array>

namespace Lumira {

namespace {

// A category, not a preset name, because BuildDefaultApplications picks the name by panel: Web
// becomes "Web (sRGB)" on a wide-gamut panel and "Default" on another.
enum class PresetKind { Default, Web, Video };

// The name goes into the records and is the key of displayNames_, so after a change of text,
// records saved earlier no longer find their translation. Row 0 must also stay equal to
// DesktopSettingName, which SetAction compares.
struct DefaultRow {
    UINT nameId;
    const char16_t* name;
    PresetKind preset;
};

// In this order; the ids are the names' string resources.
constexpr std::array<DefaultRow, 9> DefaultRows{{
    {171, u"Desktop Setting", PresetKind::Default},
    {172, u"Edge web browser", PresetKind::Web},
    {173, u"Chrome browser", PresetKind::Web},
    {174, u"MS Word", PresetKind::Web},
    {175, u"MS Excel", PresetKind::Web},
    {176, u"Netflix App", PresetKind::Video},
    {177, u"Windows Movie and TV", PresetKind::Video},
    {178, u"iQiyi", PresetKind::Video},
    {179, u"sMedio True DVD for Norvik", PresetKind::Video},
}};

AppID ProgramAnywhere(const char16_t* path) { return AppID(path, u"($*)", u"", nullptr, 0); }

// Tied to DefaultRows by position alone: a row inserted there needs the cases here shifted too,
// since row 8 and anything beyond it fall to the last return.
AppID DefaultIdentity(std::size_t row)
{
    switch (row) {
    case 0: return AppSyncPlugin_NorvikAIO::DesktopSettingIdentity();
    case 1: {
        // One identity holds both Edge executables, so a single record serves either.
        std::vector<AppInfo> browsers{AppInfo(u"($*)\\microsoftedge.exe", u"($*)", 0, u""), AppInfo(u"($*)\\msedge.exe", u"($*)", 0, u"")};
        return AppID(std::move(browsers));
    }
    case 2: return ProgramAnywhere(u"($*)\\chrome.exe");
    case 3: return ProgramAnywhere(u"($*)\\winword.exe");
    case 4: return ProgramAnywhere(u"($*)\\excel.exe");
    // wwahost.exe is the host of many store applications, so the path alone would not single this
    // one out; the name does.
    case 5: return AppID(u"wwahost.exe", u"Netflix");
    case 6: return ProgramAnywhere(u"($*)\\video.ui.exe");
    case 7: return ProgramAnywhere(u"($*)\\qyclient.exe");
    default: return ProgramAnywhere(u"($*)\\bddvdplayer.exe");
    }
}

} // namespace

AppSyncPlugin_NorvikAIO::AppSyncPlugin_NorvikAIO(IProduct* owner) : AppSyncPlugin(owner) {}

// Stopped here because defaultApps_ and displayNames_ are gone by the time the base destructor
// runs, and a job still at work would use them.
AppSyncPlugin_NorvikAIO::~AppSyncPlugin_NorvikAIO() { StopWorkerAndTimer(); }

bool AppSyncPlugin_NorvikAIO::GetName(std::string& name) const
{
    name = "AppSyncPlugin_NorvikAIO";
    return true;
}

std::vector<PluginID> AppSyncPlugin_NorvikAIO::Dependencies() const
{
    return {PluginIds::Displays, PluginIds::Ddc, PluginIds::Osd};
}

std::unique_ptr<IAppSyncAction> AppSyncPlugin_NorvikAIO::NewAction()
{
    return std::make_unique<AppSyncAction_NorvikAIO>();
}

// Shared by row 0 and IsRestoreEnabled, so the record made for the one is what the other looks up.
AppID AppSyncPlugin_NorvikAIO::DesktopSettingIdentity() { return ProgramAnywhere(u"($WinDir)\\systemsettings.exe"); }

void AppSyncPlugin_NorvikAIO::OnDataEvent(std::uint32_t, const DataEventArgs*) {}

void AppSyncPlugin_NorvikAIO::Start()
{
    if (IsReady()) {
        return;
    }
    SetEnabled(ReadEnabledValue(0) != 0);
    CreateAction();
    EnableRestore();
    BuildSystemApplications();
    LoadFilter();
    LoadDisplayNames();
    if (const auto config = AppSyncConfig::Instance()) {
        SetConfigurationFolders(*config);
        std::u16string key;
        GetDisplayKey(key, 0);
        // The profile name and the store's key are in place before any record is added or loaded
        // below.
        config->SetProfileName(key);
        config->WithActionStore([&](AppActionStore& store) { store.AddKey(key); });
        IStorage* storage = Storage();
        const DWORD firstRunDone = storage != nullptr ? storage->GetDword(IStorage::UserHive, FirstRunValue, 0, "") : 0;
        if (firstRunDone == 0) {
            if (storage != nullptr) {
                storage->SetDword(IStorage::UserHive, FirstRunValue, 1, "");
            }
            BuildDefaultApplications(true);
        } else {
            // Later runs only refill defaultApps_; the configured records come from Load, so a
            // default application the user has removed is not put back.
            BuildDefaultApplications(false);
            config->Load();
        }
        ExportSettingIcons();
    }
    AnnounceReady();
    // Handles the application that is already in front, which would otherwise wait for the next
    // foreground change.
    OnForegroundChanged();
}

void AppSyncPlugin_NorvikAIO::EnableRestore() { SetRestoreEnabled(true); }

void AppSyncPlugin_NorvikAIO::LoadDisplayNames()
{
    displayNames_.Clear();
    for (const DefaultRow& row : DefaultRows) {
        std::u16string text = Platform::Utf8ToUtf16(LoadResString(row.nameId));
        // A missing translation falls back to the English name, so each row has an entry that can
        // be shown.
        displayNames_.Set(row.name, text.empty() ? std::u16string(row.name) : std::move(text));
    }
}

void AppSyncPlugin_NorvikAIO::BuildDefaultApplications(bool firstRun)
{
    const auto config = AppSyncConfig::Instance();
    if (!config || !TestSystemInfo::IsSupportedPlatform()) {
        return;
    }
    defaultApps_.Clear();
    // The panel type decides two of the three names: row 5, a Video row, gets "Photos and Videos
    // (DCI-P3)" with wide gamut and "Photos and Videos" without.
    const bool wideGamut = IsWideGamutPanel(TestSystemInfo::GetMonitorType(DisplayProbe::FromProduct(GetOwner()), 0));
    const std::u16string web = wideGamut ? u"Web (sRGB)" : u"Default";
    const std::u16string video = wideGamut ? u"Photos and Videos (DCI-P3)" : u"Photos and Videos";
    for (std::size_t row = 0; row < DefaultRows.size(); ++row) {
        const AppID identity = DefaultIdentity(row);
        const PresetKind kind = DefaultRows[row].preset;
        AppSync::_SETTING record;
        AppSync::SetFieldText(record.preset, kind == PresetKind::Web     ? web
                                             : kind == PresetKind::Video ? video
                                                                         : std::u16string(u"Default"));
        AppSync::SetFieldText(record.path, identity.GetKey());
        AppSync::SetFieldText(record.displayName, DefaultRows[row].name);
        if (firstRun) {
            // The configuration gets a copy, so the record that goes into defaultApps_ stays as
            // built here.
            AppSync::_SETTING added = record;
            static_cast<void>(config->AddSetting(identity, added)); // one configured already keeps its record
        }
        AddDefaultSetting(identity, record);
    }
    if (firstRun) {
        SaveAsync();
    }
}

bool AppSyncPlugin_NorvikAIO::FindDefaultSetting(const AppID& app, AppSync::_SETTING& setting) const
{
    // Walks a copy of the list; on false, `setting` is left as the caller passed it.
    for (const AppsyncAppSetting& entry : defaultApps_.Copy()) {
        if (app.Compare(entry.identity) == 0) {
            setting = entry.setting;
            return true;
        }
    }
    return false;
}

void AppSyncPlugin_NorvikAIO::AddDefaultSetting(const AppID& app, const AppSync::_SETTING& setting)
{
    defaultApps_.Add(AppsyncAppSetting{app, setting});
}

AppSync::_SETTING AppSyncPlugin_NorvikAIO::RecordForRunning(const AppID& app, const std::u16string& noPreset)
{
    AppSync::_SETTING record;
    // A default application gets its table preset back; `noPreset` counts only for the others,
    // which the base class handles.
    if (FindDefaultSetting(app, record)) {
        return record;
    }
    return AppSyncPlugin::RecordForRunning(app, noPreset);
}

void AppSyncPlugin_NorvikAIO::GetDisplayKey(std::u16string& key, std::int32_t)
{
    // The display asked for is ignored: whichever index comes in, such as the 0 from Start, the
    // key is that of the product display.
    const auto product = TestSystemInfo::GetProductDisplayIndex(DisplayProbe::FromProduct(GetOwner()));
    AppSyncPlugin::GetDisplayKey(key, static_cast<std::int32_t>(product));
}

void AppSyncPlugin_NorvikAIO::BuildSystemApplications()
{
    AppSyncPlugin::BuildSystemApplications();
    std::lock_guard lock(systemAppsMutex_);
    systemApps_.Insert(AppID(u"Vistrel.exe", u"", u"", nullptr, 0), {});
}

void AppSyncPlugin_NorvikAIO::AddToFilter(const AppID& app)
{
    {
        // The inner scope releases the lock before SaveFilter runs.
        std::lock_guard lock(filterMutex_);
        filter_.Insert(app, {});
    }
    // Not written: the application stays filtered for this run only.
    static_cast<void>(SaveFilter());
}

void AppSyncPlugin_NorvikAIO::OnForegroundChanged()
{
    // A displays plug-in that is absent or of another type gives null here and counts as HDR off.
    auto* hdr = dynamic_cast<IDisplay_NorvikAIO*>(Displays());
    if (hdr != nullptr && hdr->IsHdrOn()) {
        return;
    }
    AppSyncPlugin::OnForegroundChanged();
}

std::u16string AppSyncPlugin_NorvikAIO::GetDisplayName(const std::u16string& name)
{
    std::u16string shown;
    return displayNames_.Get(name, shown) ? shown : name;
}

bool AppSyncPlugin_NorvikAIO::SetAction(std::int32_t id, const std::u16string& preset, bool skip)
{
    // When the desktop entry itself gets a new preset, the restore action must learn it too, or
    // leaving an application would bring back the old one. The test uses the stored English name,
    // not the localised one.
    if (IsRestoreEnabled()) {
        if (const auto config = AppSyncConfig::Instance()) {
            AppSync::_SETTING record;
            if (config->GetSettingById(record, id) && AppSync::FieldText(record.displayName) == DesktopSettingName) {
                static_cast<void>(SetRestoreAction(0, preset)); // the action keeps it; false only before start
            }
        }
    }
    return AppSyncPlugin::SetAction(id, preset, skip);
}

void AppSyncPlugin_NorvikAIO::ClearFilter()
{
    // Before the plug-in is ready the request is dropped; afterwards the work is done by
    // RestoreFilteredApplications as a job.
    if (IsReady()) {
        Post(std::make_shared<MemberFuncJob<AppSyncPlugin_NorvikAIO>>(
                 LinkAs(this), &AppSyncPlugin_NorvikAIO::RestoreFilteredApplications),
             0, PostKind::InlineOrPriority);
    }
}

void AppSyncPlugin_NorvikAIO::RestoreFilteredApplications()
{
    // Checked before the filter is emptied, so without a configuration the filtered applications
    // are not lost.
    const auto config = AppSyncConfig::Instance();
    if (!config) {
        return;
    }
    const std::u16string noPreset = NoPresetText();
    AppIdSet taken;
    {
        // The swap empties the filter in one step and keeps the lock short. An application
        // filtered while the loop below runs lands in the new set and stays filtered.
        std::lock_guard lock(filterMutex_);
        std::swap(taken, filter_);
    }
    bool added = false;
    for (const auto& item : taken.Items()) {
        AppSync::_SETTING record = RecordForRunning(item.first, noPreset);
        // AddSetting stands first on purpose: with `added ||` in front, the first success would
        // skip the call for all the remaining applications.
        added = config->AddSetting(item.first, record) || added; // one configured meanwhile keeps its record
    }
    // Both files follow at once, so the next start neither filters them again
    // nor lacks their records.
    static_cast<void>(SaveFilter()); // not written: the old file filters them once more after a restart
    if (added) {
        SaveAsync();
    }
    RaiseDataEvent("setting_changed");
}

bool AppSyncPlugin_NorvikAIO::IsRestoreEnabled()
{
    const auto config = AppSyncConfig::Instance();
    AppSync::_SETTING record;
    // Answers from the configuration alone: restore is on while the settings application has a
    // preset. The record is only there because HasPreset wants one to fill.
    return config && config->HasPreset(DesktopSettingIdentity(), record);
}

} // namespace Lumira
