/*
 * Serves the page's reads, writes and commands for the per-application presets by looking each key
 * up in a table of member functions and forwarding to the IAppSync plug-in. GetData, SetData and
 * Call check that the plug-in exists before they run a member, so the table's members need no
 * check of their own. BuildConfig makes the one configuration text that reads, commands and pushes
 * share. Plug-in events arrive through the listeners set up by the constructor and lead to pushes,
 * while the program picker runs as a separate job.
 */
#include "Vistrel/ui/viewmodels/AppSyncVM.h"

#include "Vistrel/appsync/AppID.h"
#include "Vistrel/appsync/AppSyncExport.h"
#include "Vistrel/core/features/IAppSync.h"
#include "Vistrel/core/jobs/ActionJob.h"
#include "Vistrel/core/plugins/IPlugin.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/threads/IExecute.h"
#include "Vistrel/ui/JsonHelper.h"
#include "Vistrel/ui/KeyTable.h"
#include "Vistrel/ui/viewmodels/AppTunFileDialog.h"

#include "Platform/core/Text.h"
#include "Platform/core/WholeNumber.h"
#include "Platform/desktop/MessageBoxes.h"
#include "Platform/desktop/ShellFolders.h"
#include "Platform/desktop/ShellItems.h"

#include <algorithm>

namespace Lumira {

namespace {

constexpr const char* ProgramFilter = "Programs |*.exe||";

std::string YesNo(bool yes) { return yes ? "1" : "0"; }

// Judged by the leading number alone: "2x" is true, while "on" or an empty text counts as 0 and is
// false.
bool IsTrue(std::string_view number) { return Platform::ReadLeadingWholeNumber(number).value != 0; }

std::vector<std::string> Utf8Texts(const std::vector<std::u16string>& texts)
{
    std::vector<std::string> out;
    out.reserve(texts.size());
    for (const auto& text : texts) {
        out.push_back(Platform::Utf16ToUtf8(text));
    }
    return out;
}

// "<id>,<preset>": the name ends at the first comma or apostrophe; a missing
// id is 0, a missing name empty.
std::pair<std::int32_t, std::u16string> ParseSetAction(std::string_view argument)
{
    // "12,Work,x" gives id 12 and length 2; the character at 2 is the comma, and "Work,x" is cut
    // to "Work".
    const Platform::LeadingWholeNumber id = Platform::ReadLeadingWholeNumber(argument);
    std::string_view name;
    // The length is compared with the size before the character is read, so "12" alone does not
    // index past its end. ",Work" has no number, so its name stays empty as well.
    if (id.length != 0 && id.length < argument.size() && argument[id.length] == ',') {
        name = argument.substr(id.length + 1);
        name = name.substr(0, name.find_first_of(",'"));
    }
    return {id.value, Platform::Utf8ToUtf16(name)};
}

} // namespace

AppSyncVM::AppSyncVM(HtmlPresenter* presenter, IProduct* product) : ViewModelBase(presenter)
{
    if (product == nullptr) {
        // appSync_ stays null, and every key and command is then answered with false.
        return;
    }
    appSync_ = PluginAs<IAppSync>(product, PluginIds::AppSync);
    if (appSync_ != nullptr) {
        // Owns nothing: the job's weak copy only tells whether the view model lives.
        pickerTarget_ = std::shared_ptr<IAppSync>(appSync_, [](IAppSync*) {});
    }
    // Data events and state changes are two subscriptions; each cast picks the base interface
    // whose callback is wanted.
    Listener().ListenTyped(product, PluginIds::AppSync, static_cast<IDataEvent*>(this));
    Listener().ListenTyped(product, PluginIds::AppSync, static_cast<IPluginEvent*>(this));
    // Read after listening, so a change in between still counts once.
    const IPlugin* plugin = product->FindPlugin(PluginIds::AppSync);
    // A plug-in ready by now counts as announced, so OnPluginState will push nothing for it.
    if (plugin != nullptr && plugin->GetState() == IPlugin::Ready) {
        ready_.store(true);
    }
}

AppSyncVM::~AppSyncVM()
{
    // No event may reach the view model while it is being taken apart.
    if (GetProduct() != nullptr) {
        Listener().UnlistenAll();
    }
}

bool AppSyncVM::GetData(std::string_view key, std::string& out)
{
    static const KeyEntry<Getter> Getters[] = {
        {"supported", &AppSyncVM::SupportedJson},
        {"enabled", &AppSyncVM::EnabledJson},
        {"enable", &AppSyncVM::EnabledJson},
        {"config", &AppSyncVM::ConfigText},
        {"enable_restore", &AppSyncVM::RestoreEnabledJson},
        {"restore_action", &AppSyncVM::RestoreActionJson},
    };
    const Getter* get = FindKey(Getters, key);
    // Tested before the member runs, since the getters dereference appSync_; out keeps its old
    // content on false.
    if (appSync_ == nullptr || get == nullptr) {
        return false;
    }
    out = (this->**get)();
    return true;
}

std::string AppSyncVM::SupportedJson()
{
    JsonHelper json{"appsync.supported"};
    json.AddInt("value", appSync_->IsSupported() ? 1 : 0);
    return json.ToString();
}

std::string AppSyncVM::EnabledJson()
{
    JsonHelper json{"appsync.enabled"};
    json.AddInt("supported", appSync_->IsSupported() ? 1 : 0);
    json.AddInt("value", appSync_->IsEnabled() ? 1 : 0);
    return json.ToString();
}

std::string AppSyncVM::ConfigText()
{
    std::string out;
    BuildConfig(0, out);
    return out;
}

std::string AppSyncVM::RestoreEnabledJson()
{
    JsonHelper json{"appsync.enable_restore"};
    json.AddInt("supported", 1);
    json.AddInt("value", appSync_->IsRestoreEnabled() ? 1 : 0);
    return json.ToString();
}

std::string AppSyncVM::RestoreActionJson()
{
    JsonHelper json{"appsync.restore_action"};
    json.AddInt("supported", 1);
    json.AddValue("value", Platform::Utf16ToUtf8(appSync_->GetRestoreAction()));
    std::vector<std::u16string> names;
    static_cast<void>(appSync_->GetPresetNames(0, names));
    json.AddArray("values", Utf8Texts(names));
    return json.ToString();
}

bool AppSyncVM::SetData(std::string_view key, std::string_view value)
{
    static const KeyEntry<Setter> Setters[] = {
        {"enabled", &AppSyncVM::SetEnabled},
        {"enable", &AppSyncVM::SetEnabled},
        {"enable_restore", &AppSyncVM::SetRestoreEnabled},
        {"restore_action", &AppSyncVM::SetRestoreAction},
    };
    const Setter* set = FindKey(Setters, key);
    if (appSync_ == nullptr || set == nullptr) {
        return false;
    }
    // The plug-in's own answers stay with it: a handled key answers true.
    (this->**set)(value);
    return true;
}

// Text without a leading number switches the feature off, as IsTrue reads it as 0.
void AppSyncVM::SetEnabled(std::string_view value) { static_cast<void>(appSync_->SetEnabled(IsTrue(value))); }

void AppSyncVM::SetRestoreEnabled(std::string_view value)
{
    static_cast<void>(appSync_->SetRestoreEnabled(IsTrue(value)));
}

void AppSyncVM::SetRestoreAction(std::string_view value)
{
    static_cast<void>(appSync_->SetRestoreAction(0, Platform::Utf8ToUtf16(value)));
}

bool AppSyncVM::Call(std::string_view command, std::string_view argument, std::string& out)
{
    static const KeyEntry<Command> Commands[] = {
        {"getinfo", &AppSyncVM::GetInfo},
        {"is_enabled", &AppSyncVM::IsEnabled},
        {"enable", &AppSyncVM::Enable},
        {"refresh", &AppSyncVM::Refresh},
        {"browse", &AppSyncVM::Browse},
        {"delete", &AppSyncVM::Delete},
        {"set_action", &AppSyncVM::SetAction},
        {"get_config", &AppSyncVM::GetConfig},
        {"clear_filter", &AppSyncVM::ClearFilter},
        {"is_filter_on", &AppSyncVM::IsFilterOn},
    };
    const Command* run = FindKey(Commands, command);
    // The answer is the command's own, so a known command can still give false, as GetInfo does
    // for an argument other than "supported".
    return appSync_ != nullptr && run != nullptr && (this->**run)(argument, out);
}

bool AppSyncVM::GetInfo(std::string_view argument, std::string& out)
{
    if (argument != "supported") {
        return false;
    }
    out = YesNo(appSync_->IsSupported());
    return true;
}

bool AppSyncVM::IsEnabled(std::string_view, std::string& out)
{
    out = YesNo(appSync_->IsEnabled());
    return true;
}

bool AppSyncVM::Enable(std::string_view argument, std::string&)
{
    SetEnabled(argument);
    return true;
}

bool AppSyncVM::Refresh(std::string_view, std::string&)
{
    static_cast<void>(appSync_->Refresh());
    return true;
}

bool AppSyncVM::Delete(std::string_view argument, std::string&)
{
    static_cast<void>(appSync_->DeleteApplication(Platform::ReadLeadingWholeNumber(argument).value));
    return true;
}

bool AppSyncVM::SetAction(std::string_view argument, std::string&)
{
    const auto [id, preset] = ParseSetAction(argument);
    static_cast<void>(appSync_->SetAction(id, preset, false));
    return true;
}

bool AppSyncVM::GetConfig(std::string_view, std::string& out)
{
    BuildConfig(0, out);
    return true;
}

bool AppSyncVM::ClearFilter(std::string_view, std::string&)
{
    appSync_->ClearFilter();
    return true;
}

bool AppSyncVM::IsFilterOn(std::string_view, std::string& out)
{
    out = YesNo(appSync_->IsFilterOn());
    return true;
}

void AppSyncVM::BuildConfig(std::int32_t kind, std::string& out)
{
    std::vector<std::u16string> names;
    std::vector<AppSync::_SETTING> settings;
    std::int32_t count = 0;
    // Without the plug-in both lists stay empty and the object is still built.
    if (appSync_ != nullptr) {
        static_cast<void>(appSync_->GetPresetNames(kind, names));
        // A negative count becomes 0; converted to size_t as it stands, it would ask for an
        // enormous vector.
        settings.resize(static_cast<std::size_t>(std::max(appSync_->GetSettingCount(), 0)));
        count = static_cast<std::int32_t>(settings.size());
        // A failed read drops the settings only; the preset names fetched above are still
        // exported.
        if (!appSync_->GetSettings(settings.data(), count)) {
            count = 0;
        }
        // Keeps the exporter within the vector whatever the call left in count: with 5 settings
        // allocated, 8 becomes 5 and -1 becomes 0.
        count = std::clamp(count, 0, static_cast<std::int32_t>(settings.size()));
    }
    AppSyncExport exported;
    ExportPresets(exported, names);
    ExportConfigs(exported, settings.data(), count);
    // Only a line break is added between the two parts, so the exported texts have to bring the
    // commas JSON needs.
    out = "{\n\t\"name\": \"appsync.config\",\n" + exported.presets + "\n" + exported.configs + "}\n";
}

bool AppSyncVM::PickProgramFile(std::vector<std::u16string>& paths)
{
    const auto programFiles = Platform::SHGetSpecialFolderPathW(nullptr, CSIDL_PROGRAM_FILES, false);
    const std::string initialName = programFiles ? *programFiles + "\\*.exe" : "*.exe";
    CAppTunFileDialog dialog(true, "", initialName, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, ProgramFilter, nullptr, 0,
                             true);
    if (dialog.DoModal() != IDOK) {
        return false;
    }
    std::u16string fileName;
    std::u16string path;
    bool resolved = false;
    // If the selection cannot be parsed as a shell item or is not resolved, the dialog's own name
    // and path replace both values.
    if (const auto item = Platform::ParseShellName(dialog.SelectedPath())) {
        resolved = AppID::ResolveShortcut(*item, Platform::Utf8ToUtf16(dialog.SelectedPath()), fileName, path);
    }
    if (!resolved) {
        fileName = Platform::Utf8ToUtf16(dialog.GetFileName());
        path = Platform::Utf8ToUtf16(dialog.GetPathName());
    }
    // Also catches a shortcut that resolved to an empty path; there is no second try with the
    // dialog's path, and paths stays as it was.
    if (path.empty()) {
        return false;
    }
    paths.push_back(std::move(path));
    return true;
}

bool AppSyncVM::Browse(std::string_view, std::string&)
{
    IExecute* executor = GetExecutor();
    // Nothing is picked without an executor, yet the command counts as handled.
    if (executor == nullptr) {
        return true;
    }
    // Captures no this: the job may run after the view model is gone, and PickProgramFile is
    // static so that it needs none either.
    auto job = std::make_shared<ActionJob>(
        [target = std::weak_ptr<IAppSync>(pickerTarget_)](ActionJob&, JobResult&, IWorkToken*) {
            const std::shared_ptr<IAppSync> appSync = target.lock();
            std::vector<std::u16string> paths;
            // The link is checked before the dialog opens, so no dialog appears for a page already
            // closed.
            if (appSync == nullptr || !PickProgramFile(paths)) {
                return;
            }
            static_cast<void>(appSync->AddApplications(paths));
            appSync->CommitChanges();
        });
    // Never waited on: the dialog may stay open long after the page's call returned.
    static_cast<void>(executor->ExecuteOnUi(Delegate(job), nullptr, PostKind::InlineOrPriority));
    return true;
}

void AppSyncVM::OnDataEvent(std::uint32_t source, const DataEventArgs* args)
{
    if (source != PluginIds::AppSync || args == nullptr || args->name != SettingChangedEvent) {
        return;
    }
    std::string config;
    BuildConfig(0, config);
    Push(config);
}

void AppSyncVM::OnPluginState(std::uint32_t source, std::int32_t state)
{
    // The exchange has to stay last: it runs only for a Ready event of this plug-in, so other
    // events do not use up the single announcement. Being atomic, it lets one caller through even
    // when two events arrive together.
    if (source != PluginIds::AppSync || state != IPlugin::Ready || ready_.exchange(true)) {
        return;
    }
    // Sent ahead of the configuration, so the page learns of readiness first.
    JsonHelper json{"evt.appsync_ready"};
    json.AddInt("value", 1);
    Push(json.ToString());
    std::string config;
    BuildConfig(0, config);
    Push(config);
}

} // namespace Lumira
