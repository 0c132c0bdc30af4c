// Per-application presets of the all-in-one line.
#pragma once

#include "Vistrel/core/plugins/PlugInBase.h"
#include "Vistrel/core/features/IAppSync.h"

namespace Lumira {

class AppSyncPlugin_NorvikAIO : public PlugInBase, public IAppSync {
public:
    static constexpr PluginID Id = PluginIds::AppSync;

    explicit AppSyncPlugin_NorvikAIO(IProduct* owner);

    bool GetName(std::string& name) const override;
    // A holder until the plug-in is built: every operation below does nothing
    // and answers false, 0 or an empty text.
    bool IsImplemented() const override { return false; }
    bool IsSupported() override { return false; }
    bool IsEnabled() override { return false; }
    bool SetEnabled(bool) override { return false; }
    std::int32_t GetFilterCount() override { return 0; }
    bool AddApplication(const std::u16string&, const std::u16string&) override { return false; }
    bool AddApplications(const std::vector<std::u16string>&) override { return false; }
    bool AddApplicationByPath(const std::u16string&) override { return false; }
    bool RequestSave() override { return false; }
    bool SaveIcons(const std::map<std::u16string, HICON>&) override { return false; }
    bool Refresh() override { return false; }
    void ExportSettingIcons() override {}
    void CommitChanges() override {}
    void SaveAsync() override {}
    bool DeleteApplication(std::int32_t) override { return false; }
    bool GetPresets(std::int32_t, std::vector<std::u16string>& presets) override;
    bool GetPresetNames(std::int32_t, std::vector<std::u16string>& names) override;
    std::u16string GetDisplayName(const std::u16string& name) override { return name; }
    bool GetEntries(std::vector<AppSync::Entry>& entries) override;
    std::int32_t GetSettingCount() override { return 0; }
    bool CopySettings(AppSync::_SETTING*, std::int32_t& count) override;
    bool GetSettings(AppSync::_SETTING*, std::int32_t& count) override;
    bool SetAction(std::int32_t, const std::u16string&, bool) override { return false; }
    bool ReservedQuery1() override { return false; }
    bool ReservedQuery2() override { return false; }
    void ClearFilter() override {}
    bool IsFilterOn() override { return false; }
    bool IsDesktopWindow(const AppID&) override { return false; }
    bool IsRestoreEnabled() override { return false; }
    bool SetRestoreEnabled(bool) override { return false; }
    std::u16string GetRestoreAction() override { return {}; }
    bool SetRestoreAction(std::int32_t, const std::u16string&) override { return false; }
    bool FindSetting(const AppID&, AppSync::_SETTING&) override { return false; }
    IAppSyncAction* GetAction() override { return nullptr; }
};

} // namespace Lumira
