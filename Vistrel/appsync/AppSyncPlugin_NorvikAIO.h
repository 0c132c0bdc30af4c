// The presets plug-in as the all-in-one line builds it: the product display
// only, off until the user switches it on, nine common applications with
// default presets (written on the first run, used whenever one of them is
// added later) under localised names, the Windows settings application's
// entry deciding the desktop restore, removed applications kept in the
// filter file, Vistrel itself never listed, and nothing applied while HDR is on.
#pragma once

#include "Vistrel/appsync/AppSyncPlugin.h"
#include "Vistrel/appsync/AppsyncAppSetting.h"
#include "Vistrel/core/containers/LockedList.h"
#include "Vistrel/core/containers/LockedMap.h"

#include <string>

namespace Lumira {

class AppSyncPlugin_NorvikAIO : public AppSyncPlugin {
public:
    static constexpr const char* FirstRunValue = "appsync_first_run";
    static constexpr const char16_t* DesktopSettingName = u"Desktop Setting";

    explicit AppSyncPlugin_NorvikAIO(IProduct* owner);
    ~AppSyncPlugin_NorvikAIO() override;

    bool GetName(std::string& name) const override;

    std::unique_ptr<IAppSyncAction> NewAction() override;
    void OnForegroundChanged() override;
    void Start() override;
    void GetDisplayKey(std::u16string& key, std::int32_t display) override;
    void BuildSystemApplications() override;
    void AddToFilter(const AppID& app) override;
    void OnDataEvent(std::uint32_t sourceId, const DataEventArgs* args) override;

    std::u16string GetDisplayName(const std::u16string& name) override;
    bool SetAction(std::int32_t id, const std::u16string& preset, bool skip) override;
    void ClearFilter() override;
    bool IsRestoreEnabled() override;

    void EnableRestore();
    void LoadDisplayNames();
    void BuildDefaultApplications(bool firstRun);
    bool FindDefaultSetting(const AppID& app, AppSync::_SETTING& setting) const;
    void AddDefaultSetting(const AppID& app, const AppSync::_SETTING& setting);
    void RestoreFilteredApplications();

    // The settings application's identity, whose record decides the restore.
    static AppID DesktopSettingIdentity();

protected:
    std::vector<PluginID> Dependencies() const override;
    AppSync::_SETTING RecordForRunning(const AppID& app, const std::u16string& noPreset) override;

private:
    LockedList<AppsyncAppSetting> defaultApps_;
    LockedMap<std::u16string, std::u16string> displayNames_;
};

} // namespace Lumira
