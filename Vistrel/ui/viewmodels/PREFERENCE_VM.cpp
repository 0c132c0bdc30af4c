/*
 * Serves the preferences to the page by key, turning reads into JSON or bare text and writes into
 * calls on the preferences plug-in. BindPlugins stores the plug-in pointer that GetData and
 * SetData work through; with a null one bound, both answer false. The on/off preferences share one
 * table of member pointers that both methods search, while transparency and the shortcut texts
 * have branches of their own.
 */
#include "Vistrel/ui/viewmodels/PREFERENCE_VM.h"

#include "Vistrel/core/plugins/IPreference.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/ui/JsonHelper.h"

#include "Platform/core/DebugOutput.h"
#include "Platform/core/WholeNumber.h"
#include "Platform/files/FileNameSanitizer.h"

#include <array>

namespace Lumira {

namespace {

// One on/off preference: name is matched against the page's key, objectName labels the value in
// the JSON answer. The two can differ, as "auto_pivot" is reported as "pivot.en_auto".
struct Switch {
    const char* name;
    const char* objectName;
    bool (IPreference::*get)();
    bool (IPreference::*set)(bool); // null: not writable from the page
};

// In the order a key is matched against them.
constexpr std::array<Switch, 8> Switches{{
    {"always_on_top", "preferences.always_on_top", &IPreference::GetAlwaysOnTop, &IPreference::SetAlwaysOnTop},
    {"enable_auto_update", "preferences.enable_auto_update", &IPreference::GetEnableAutoUpdate,
     &IPreference::SetEnableAutoUpdate},
    {"context_menu", "preferences.context_menu", &IPreference::GetContextMenu, &IPreference::SetContextMenu},
    {"run_at_startup", "preferences.run_at_startup", &IPreference::GetRunAtStartup, &IPreference::SetRunAtStartup},
    {"enable_messaging", "preferences.enable_messaging", &IPreference::GetAppSyncMessaging,
     &IPreference::SetAppSyncMessaging},
    {"task_tray_menu", "preferences.task_tray_menu", &IPreference::GetTaskTrayMenu, &IPreference::SetTaskTrayMenu},
    {"auto_pivot", "pivot.en_auto", &IPreference::GetAutoPivot, nullptr},
    {"enable_shortcut", "preferences.enable_shortcut", &IPreference::GetEnableShortcut,
     &IPreference::SetEnableShortcut},
}};

} // namespace

PREFERENCE_VM::PREFERENCE_VM(HtmlPresenter* presenter) : ViewModelBase(presenter) { SetName("preferences"); }

void PREFERENCE_VM::BindPlugins(IProduct* product)
{
    BindPlugins(PluginAs<IPreference>(product, PluginIds::Preferences));
}

void PREFERENCE_VM::BindPlugins(IPreference* preference)
{
    preference_ = preference;
    if (preference_ == nullptr) {
        return;
    }
    preference_->SetTransparencyRange(MinimumTransparency, MaximumTransparency);
    const std::int32_t alpha = preference_->GetTransparency();
    // An alpha outside the range on either side becomes the maximum, not the nearest bound, so one
    // just below the minimum also jumps to MaximumTransparency.
    if (alpha < MinimumTransparency || alpha > MaximumTransparency) {
        preference_->SetTransparency(MaximumTransparency);
    }
}

bool PREFERENCE_VM::GetData(std::string_view key, std::string& out)
{
    if (preference_ == nullptr) {
        return false;
    }
    if (key == "transparency") {
        out = MakeNamedValueJson("preferences.transparency", std::to_string(preference_->GetTransparency()));
        return true;
    }
    if (key == "native_transparency") {
        out = std::to_string(preference_->GetTransparency());
        return true;
    }
    // The name need only occur within the key, so "native_context_menu" finds the "context_menu"
    // row and yields a bare "1" or "0", while "context_menu" yields the named JSON. The first row
    // that fits wins: a new name containing an earlier row's name would never be reached.
    for (const auto& item : Switches) {
        if (key.find(item.name) == std::string_view::npos) {
            continue;
        }
        const std::string value = (preference_->*item.get)() ? "1" : "0";
        out = key.find("native") != std::string_view::npos ? value : MakeNamedValueJson(item.objectName, value);
        return true;
    }
    return false;
}

bool PREFERENCE_VM::SetData(std::string_view key, std::string_view value)
{
    Platform::OutputDebugText(key);
    if (preference_ == nullptr) {
        return false;
    }
    if (key == "set_shortcut_name") {
        // The name becomes a file name on the desktop: one that would need
        // changing (separators, "..", reserved names) is no name.
        return !value.empty() && Platform::IsSafeFileName(value) && preference_->SetShortcutName(value);
    }
    if (key == "set_shortcut_desc") {
        return preference_->SetShortcutDescription(value);
    }
    // Parsed after the shortcut texts, which need not be numbers; each branch below refuses a
    // missing number itself.
    const auto number = Platform::ReadLeadingWholeNumber(value).Exact();
    if (key == "transparency") {
        if (!number) {
            return false;
        }
        preference_->SetTransparency(*number);
        return true;
    }
    for (const auto& item : Switches) {
        if (key == item.name) {
            // Here the key must match exactly, so "native_" forms are not writable. The null test
            // comes first because calling through a null member pointer is undefined; "auto_pivot"
            // stops there. Any nonzero number, such as 2, switches on, and the setter's own result
            // is returned.
            return item.set != nullptr && number && (preference_->*item.set)(*number != 0);
        }
    }
    return false;
}

bool PREFERENCE_VM::Call(std::string_view, std::string_view, std::string& out)
{
    // The settings page's commands (the power dialog among them) open nothing here.
    out.clear();
    // Every command succeeds with empty output, even with no plug-in bound.
    return true;
}

} // namespace Lumira
