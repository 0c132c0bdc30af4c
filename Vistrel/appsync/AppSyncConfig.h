// The one app-sync configuration of the process: a setting record per
// configured application, kept in "AppsyncConfig.xml" (read and written) with
// the read-only defaults "apptuning.cfg", the current profile's action records
// and the "ApplicationSync" on/off value.
//
// Every public operation takes the settings lock for its length; the private
// `...Locked` steps run with it held. The lock is not re-entrant: nothing
// called under it calls back into the configuration. Files are replaced
// whole: a failed save leaves the old file.
#pragma once

#include "Vistrel/appsync/AppActionStore.h"
#include "Vistrel/appsync/AppID.h"
#include "Vistrel/appsync/AppIdMap.h"
#include "Vistrel/core/features/IAppSync.h"

#include "Platform/core/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Lumira {

class IStorage;

class AppSyncConfig {
public:
    static constexpr std::size_t NotFound = static_cast<std::size_t>(-1);

    // `storage` may be null: the on/off value is then neither read nor written.
    explicit AppSyncConfig(IStorage* storage);
    // Releases the cached icons.
    ~AppSyncConfig();
    AppSyncConfig(const AppSyncConfig&) = delete;
    AppSyncConfig& operator=(const AppSyncConfig&) = delete;

    // The process's object, made once on the first call (reading the on/off
    // value through the product); holders keep it alive after Release.
    static std::shared_ptr<AppSyncConfig> Instance();
    // The plug-in's stop: the process lets go of its object; the next
    // Instance makes a new one.
    static void Release();

    void SetProfileName(std::u16string name);
    std::u16string ProfileName() const;
    // Ends with "\"; the action store's folder is set apart (SetActionFolder).
    void SetDataFolder(std::u16string folder);
    std::u16string DataFolder() const;
    void SetActionFolder(std::u16string folder);

    std::int32_t IsEnabled() const;
    // Writes "ApplicationSync" only when the value changes.
    void SetEnabled(std::int32_t value);

    // Rebuilds the settings from the files; 0, or the system error code when
    // the defaults were needed and "apptuning.cfg" could not be opened.
    std::uint32_t Load();
    // Writes "AppsyncConfig.xml" and the profile's action file; false when
    // either could not be written (the old file is kept).
    bool Save();

    bool AddSetting(const AppID& identity, AppSync::_SETTING& record);
    std::int32_t AddRecords(AppSync::_SETTING* records, std::size_t count);
    bool UpdateSetting(AppSync::_SETTING& record);
    // The record of that id gets `preset` with its no-poll flag cleared; true
    // when it had another preset (false too when there is no such record).
    bool SetPreset(std::int32_t id, std::u16string_view preset);
    bool RemoveSetting(std::int32_t id);
    void GetSettings(AppSync::_SETTING* records, std::int32_t& count);
    // Presets and names as shown to the user, through the plug-in (may be null).
    void GetLocalizedSettings(AppSync::_SETTING* records, IAppSync* plugin, std::int32_t& count);
    std::size_t SettingCount();

    bool GetSettingById(AppSync::_SETTING& record, std::int32_t id);
    // The identity stored with the record of that id, as it was added (the
    // record's path is lower-cased, the identity keeps its texts).
    bool GetIdentityById(AppID& identity, std::int32_t id);
    bool GetSetting(AppSync::_SETTING* record, const AppID& identity);

    bool HasPreset(const AppID& identity, AppSync::_SETTING& record);
    AppID ResolveAppId(const AppID& identity);
    // Runs `use` on the icon of that id under the lock, so a replaced icon is
    // not destroyed under it; false when the id has no icon.
    bool WithIcon(std::int32_t id, const std::function<void(HICON)>& use);
    void CacheIcon(const AppSync::_SETTING& record);

    // Runs `use` on the action store under the lock and gives back its answer.
    template <class Use>
    decltype(auto) WithActionStore(Use&& use)
    {
        std::lock_guard lock(settingsLock_);
        return std::forward<Use>(use)(actionStore_);
    }

    // The steps on bytes, for the readers of outside input.
    // -1 when the text is no XML document, else 0 (settings added).
    std::int32_t ReadXmlText(std::string_view bytes);
    std::string FormatXml();
    // The records of "apptuning.cfg", or none when it does not add up.
    static std::optional<std::vector<AppSync::_SETTING>> ParseTuningFile(std::string_view bytes);
    // The older product's "AppSync.xml" as records; none when it is no XML document.
    std::optional<std::vector<AppSync::_SETTING>> ReadOldPresetsText(std::string_view bytes);

private:
    std::int32_t ReadXmlLocked();
    std::int32_t ReadXmlTextLocked(std::string_view bytes);
    std::size_t FindSettingLocked(const AppID& identity);
    bool GetSettingLocked(AppSync::_SETTING* record, const AppID& identity);
    bool AddSettingLocked(const AppID& identity, AppSync::_SETTING& record);
    std::int32_t AddRecordsLocked(AppSync::_SETTING* records, std::size_t count);
    bool PrepareSettingLocked(AppSync::_SETTING& record);
    bool StoreSettingLocked(const AppID& identity, AppSync::_SETTING& record);
    bool InsertRecordLocked(AppSync::_SETTING& record);
    void CacheIconLocked(std::int32_t id, HICON icon);
    // Reads no state of its own; the action's preset names it asks for are
    // the action's, never the configuration's.
    bool ImportOldPresets(std::vector<AppSync::_SETTING>& list);
    void MergeOldPresetsLocked(std::vector<AppSync::_SETTING>& defaults,
                               const std::vector<AppSync::_SETTING>& imported);

    mutable std::mutex settingsLock_;
    std::u16string profileName_;
    std::u16string dataFolder_;
    AppIdMap<AppSync::_SETTING> settings_;
    std::map<std::int32_t, std::u16string> settingKeys_;
    std::int32_t enabled_ = 0;
    IStorage* storage_ = nullptr;
    AppActionStore actionStore_;
    std::map<std::int32_t, HICON> icons_;
};

} // namespace Lumira
