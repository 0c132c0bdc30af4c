// The per-application presets plug-in (PluginIds::AppSync), its preset action
// and the setting record that carries one application's preset between them,
// the page export and "apptuning.cfg".
#pragma once

#include "Platform/core/Text.h"
#include "Platform/core/WinTypes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Lumira {

class AppID;

namespace AppSync {

// 1812 bytes, the same in memory, in arrays handed between objects and in the
// configuration file: three 32-bit fields, then three texts of 300 UTF-16 units.
struct _SETTING {
    static constexpr std::size_t TextUnits = 300;
    // Room for the terminating NUL.
    static constexpr std::size_t MaxTextUnits = TextUnits - 1;

    std::int32_t size = sizeof(_SETTING);
    std::int32_t id = 0;     // 1 or more once stored, unique
    std::int32_t noPoll = 0; // 0 in every record the presets build
    char16_t preset[TextUnits] = {};
    char16_t path[TextUnits] = {};
    char16_t displayName[TextUnits] = {};
};

static_assert(sizeof(_SETTING) == 1812);
static_assert(offsetof(_SETTING, id) == 4 && offsetof(_SETTING, noPoll) == 8);
static_assert(offsetof(_SETTING, preset) == 12 && offsetof(_SETTING, path) == 612 &&
              offsetof(_SETTING, displayName) == 1212);

// The text up to its NUL, never past the field (a full field may lack one).
inline std::u16string_view FieldText(const char16_t (&field)[_SETTING::TextUnits])
{
    const std::u16string_view whole(field, _SETTING::TextUnits);
    return whole.substr(0, whole.find(u'\0'));
}

// At most 299 units, never cutting a surrogate pair; every unit after the text is zero.
inline void SetFieldText(char16_t (&field)[_SETTING::TextUnits], std::u16string_view text)
{
    const std::u16string_view kept = Platform::TruncateUtf16(text, _SETTING::MaxTextUnits);
    std::fill(std::copy(kept.begin(), kept.end(), field), field + _SETTING::TextUnits, u'\0');
}

// A record of the keyed table only `IAppSync::GetEntries` reads; nothing fills it.
struct Entry {
    std::int32_t first = 0;
    std::int32_t second = 0;
    std::u16string texts[3];
};

} // namespace AppSync

// The preset action: applies a display's preset and names the presets.
class IAppSyncAction {
public:
    virtual ~IAppSyncAction() = default;

    virtual void Init() = 0;
    [[nodiscard]] virtual bool ApplyPreset(std::int32_t display, const std::u16string& preset) = 0;
    // The lists are handed over: the callee owns them.
    [[nodiscard]] virtual bool ApplyForApp(std::vector<std::int32_t> displays, const AppID& app) = 0;
    [[nodiscard]] virtual bool ApplyForAppKey(std::vector<std::int32_t> displays, const std::u16string& key) = 0;
    [[nodiscard]] virtual bool GetCurrentPreset(std::int32_t display, std::u16string& preset) = 0;
    [[nodiscard]] virtual bool GetPresets(std::int32_t display, std::vector<std::u16string>& presets) = 0;
    [[nodiscard]] virtual bool GetPresetTexts(std::int32_t display, std::vector<std::u16string>& texts) = 0;
    // Fills at most `units` units of `buffer`, NUL included, and returns it.
    virtual char16_t* GetPresetName(std::int32_t number, char16_t* buffer, std::size_t units) = 0;
    virtual void Reset() = 0;
    virtual void ToDisplayText(std::u16string& text) = 0;
    virtual void ToPresetName(std::u16string& text) = 0;
    [[nodiscard]] virtual bool ApplyDesktopAction(std::int32_t display) = 0;
    virtual std::u16string GetDesktopActionText() = 0;
    [[nodiscard]] virtual bool SetDesktopAction(std::int32_t display, const std::u16string& text) = 0;
};

// The presets plug-in; the operations keep this order.
class IAppSync {
public:
    virtual ~IAppSync() = default;

    virtual bool IsSupported() = 0;
    // While true the tray menu grays its display modes.
    virtual bool IsEnabled() = 0;
    // Stores the choice; answers IsEnabled.
    virtual bool SetEnabled(bool on) = 0;
    virtual std::int32_t GetFilterCount() = 0;
    virtual bool AddApplication(const std::u16string& name, const std::u16string& path) = 0;
    virtual bool AddApplications(const std::vector<std::u16string>& paths) = 0;
    virtual bool AddApplicationByPath(const std::u16string& path) = 0;
    // Queues the save job.
    virtual bool RequestSave() = 0;
    virtual bool SaveIcons(const std::map<std::u16string, HICON>& icons) = 0;
    // Adds the running applications.
    virtual bool Refresh() = 0;
    virtual void ExportSettingIcons() = 0;
    virtual void CommitChanges() = 0;
    virtual void SaveAsync() = 0;
    // Queues the removal of the setting with that id.
    virtual bool DeleteApplication(std::int32_t id) = 0;
    virtual bool GetPresets(std::int32_t display, std::vector<std::u16string>& presets) = 0;
    // The preset names as shown to the user.
    virtual bool GetPresetNames(std::int32_t display, std::vector<std::u16string>& names) = 0;
    virtual std::u16string GetDisplayName(const std::u16string& name) = 0;
    virtual bool GetEntries(std::vector<AppSync::Entry>& entries) = 0;
    virtual std::int32_t GetSettingCount() = 0;
    // Both write at most `count` records and set `count` to the number written;
    // GetSettings gives the texts as shown to the user.
    virtual bool CopySettings(AppSync::_SETTING* settings, std::int32_t& count) = 0;
    virtual bool GetSettings(AppSync::_SETTING* settings, std::int32_t& count) = 0;
    virtual bool SetAction(std::int32_t id, const std::u16string& preset, bool skip) = 0;
    // Two queries no caller uses.
    virtual bool ReservedQuery1() = 0;
    virtual bool ReservedQuery2() = 0;
    virtual void ClearFilter() = 0;
    virtual bool IsFilterOn() = 0;
    virtual bool IsDesktopWindow(const AppID& app) = 0;
    virtual bool IsRestoreEnabled() = 0;
    virtual bool SetRestoreEnabled(bool on) = 0;
    virtual std::u16string GetRestoreAction() = 0;
    virtual bool SetRestoreAction(std::int32_t display, const std::u16string& preset) = 0;
    virtual bool FindSetting(const AppID& app, AppSync::_SETTING& setting) = 0;
    // Owned by the plug-in; null while it has none.
    virtual IAppSyncAction* GetAction() = 0;
};

} // namespace Lumira
