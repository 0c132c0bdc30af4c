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
    // A holder until the plug-in is built: every operation below does nothing.
    bool IsImplemented() const override { return false; }
    bool IsApplying() override { return false; }
    bool IsEnabled() override { return false; }
    void SetEnabled(bool) override {}
    void AddApplication(const std::u16string&, const std::u16string&) override {}
    void Reload(std::uint64_t) override {}
    void Refresh() override {}
    void SelectApplication(std::uint32_t) override {}
    void GetPresetNames(std::uint32_t, std::vector<std::u16string>& names) override { names.clear(); }
    std::uint32_t GetSettingCount() override { return 0; }
    void GetSettings(AppSyncSetting*, std::uint32_t& count) override { count = 0; }
    void SetAction(std::uint32_t, const std::u16string&, bool) override {}
};

} // namespace Lumira
