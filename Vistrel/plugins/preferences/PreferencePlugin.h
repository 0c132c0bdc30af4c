// The user's application preferences (PluginIds::Preferences), each a decimal text under
// the application key. A change is announced as a data event named after the
// preference; the start-up entry and the desktop shortcut are applied here;
// a Windows language change reloads the language library.
#pragma once

#include "Vistrel/core/events/EventListener.h"
#include "Vistrel/core/plugins/IPreference.h"
#include "Vistrel/core/plugins/PlugInBase.h"

#include <atomic>
#include <mutex>
#include <string>

namespace Lumira {

class IStorage;

class PreferencePlugin : public PlugInBase, public IPreference {
public:
    static constexpr PluginID Id = PluginIds::Preferences;
    // Sent through FireChange like a preference name, but nothing is stored under it.
    static constexpr std::string_view LanguageChangedEvent = "pref.language_changed";
    static constexpr std::string_view RunKeyPath = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
    // Names the entry for both writing and deleting; a changed name would leave the former entry
    // in the registry.
    static constexpr std::string_view RunValueName = "Norvik Vistrel";

    explicit PreferencePlugin(IProduct* owner);
    ~PreferencePlugin() override;

    bool GetName(std::string& name) const override;
    std::int32_t SetReady() override;
    void OnSystemEvent(std::uint32_t eventId, const SystemEventArgs* args) override;

    void SetTransparency(std::int32_t value) override;
    std::int32_t GetTransparency() override;
    void SetTransparencyRange(std::int32_t minimum, std::int32_t maximum) override;
    std::int32_t GetTransparencyRange(std::int32_t& minimum, std::int32_t& maximum) override;
    bool SetRunAtStartup(bool value) override;
    bool GetRunAtStartup() override;
    // The inline pairs below share one pattern: setter and getter must use the same name, and the
    // getter's default is stored on the first read. Changing a default therefore affects only
    // users who have no stored value yet.
    bool SetContextMenu(bool value) override { return SetBoolPreference("context_menu", value); }
    bool GetContextMenu() override { return GetBoolPreference("context_menu", true); }
    bool SetAlwaysOnTop(bool value) override { return SetBoolPreference("always_on_top", value); }
    bool GetAlwaysOnTop() override { return GetBoolPreference("always_on_top", false); }
    bool SetAppSyncMessaging(bool value) override { return SetBoolPreference("app_sync_messaging", value); }
    bool GetAppSyncMessaging() override { return GetBoolPreference("app_sync_messaging", true); }
    bool SetAutoPivot(bool value) override { return SetBoolPreference("auto_pivot", value); }
    bool GetAutoPivot() override { return GetBoolPreference("auto_pivot", true); }
    bool SetTaskTrayMenu(bool value) override { return SetBoolPreference("task_tray_menu", value); }
    bool GetTaskTrayMenu() override { return GetBoolPreference("task_tray_menu", true); }
    bool SetEnableShortcut(bool value) override;
    bool GetEnableShortcut() override { return GetBoolPreference("enable_shortcut", false); }
    bool SetShortcutName(std::string_view fileName) override;
    bool SetShortcutDescription(std::string_view description) override;
    bool SetEnableAutoUpdate(bool value) override { return SetBoolPreference("enable_auto_update", value); }
    bool GetEnableAutoUpdate() override { return GetBoolPreference("enable_auto_update", true); }

    // The name is both the storage key and, in the setter, the name of the change event.
    bool GetBoolPreference(std::string_view name, bool defaultValue);
    bool SetBoolPreference(std::string_view name, bool value);
    // The machine-wide Run value "Norvik Vistrel": the program with "startup_folder".
    virtual bool WriteRunKey(bool value);

    std::string GetShortcutPath() const;

private:
    IStorage* Storage() const;
    void FireChange(std::string_view name);

    // The range is held in atomics, so it can be read without a lock; each limit is loaded and
    // stored on its own.
    std::atomic<std::int32_t> minimum_{120};
    // Also the default transparency and the replacement for a value out of range.
    std::atomic<std::int32_t> maximum_{255};
    // Guards shortcutPath_ and shortcutDescription_; mutable so that the const GetShortcutPath can
    // lock it. executablePath_ needs no lock, as it is not changed after construction.
    mutable std::mutex shortcutMutex_;
    std::string executablePath_;
    std::string shortcutPath_;
    std::string shortcutDescription_;
    // Guards languageCode_, the last language seen, against which OnSystemEvent tells a real
    // change from other setting changes.
    std::mutex languageMutex_;
    std::string languageCode_;
    // Holds the subscription made in SetReady until the destructor ends it.
    EventListener listener_;
};

// The all-in-one line switches the packaged start-up task of the extension
// library in place of the Run value.
class PreferencePlugin_NorvikAIO : public PreferencePlugin {
public:
    // Converted to UTF-16 before it is handed to the extension's function.
    static constexpr std::string_view StartupTaskName = "VistrelStartupTask";

    using PreferencePlugin::PreferencePlugin;

    bool SetRunAtStartup(bool value) override;
    bool GetRunAtStartup() override;
    // Writes nothing, so the base SetReady, which calls this virtual method, leaves the Run value
    // alone for this class.
    bool WriteRunKey(bool) override { return false; }
};

} // namespace Lumira
