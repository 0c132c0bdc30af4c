// The preferences plug-in (PluginIds::Preferences) as the rest of Vistrel reaches it.
// Each preference is a decimal text under the application key.
#pragma once

#include <cstdint>
#include <string_view>

namespace Lumira {

// Gives callers typed set and get calls for the user's preferences, while the implementing plug-in
// supplies the storage. Switches travel as bool, transparency as integers and the shortcut texts
// as string views. The getters are not const, so reading also needs a non-const interface pointer.
class IPreference {
public:
    virtual ~IPreference() = default;

    // Returns nothing, as does the range setter, so unlike with the bool setters a caller gets no
    // answer back.
    virtual void SetTransparency(std::int32_t value) = 0;
    virtual std::int32_t GetTransparency() = 0;
    virtual void SetTransparencyRange(std::int32_t minimum, std::int32_t maximum) = 0;
    // The limits come back through the two references, apart from the returned integer.
    virtual std::int32_t GetTransparencyRange(std::int32_t& minimum, std::int32_t& maximum) = 0;
    virtual bool SetRunAtStartup(bool value) = 0;
    virtual bool GetRunAtStartup() = 0;
    virtual bool SetContextMenu(bool value) = 0;
    virtual bool GetContextMenu() = 0;
    virtual bool SetAlwaysOnTop(bool value) = 0;
    virtual bool GetAlwaysOnTop() = 0;
    virtual bool SetAppSyncMessaging(bool value) = 0;
    virtual bool GetAppSyncMessaging() = 0;
    virtual bool SetAutoPivot(bool value) = 0;
    virtual bool GetAutoPivot() = 0;
    virtual bool SetTaskTrayMenu(bool value) = 0;
    // The "task_tray_menu" preference.
    virtual bool GetTaskTrayMenu() = 0;
    virtual bool SetEnableShortcut(bool value) = 0;
    virtual bool GetEnableShortcut() = 0;
    // The name and the description have no getters here. Both arrive as views, so an
    // implementation that keeps the text must copy it.
    virtual bool SetShortcutName(std::string_view fileName) = 0;
    virtual bool SetShortcutDescription(std::string_view description) = 0;
    virtual bool SetEnableAutoUpdate(bool value) = 0;
    virtual bool GetEnableAutoUpdate() = 0;
};

} // namespace Lumira
