// The per-application presets plug-in (PluginIds::AppSync).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Lumira {

// One application entry as the plug-in hands it out.
struct AppSyncSetting {
    static constexpr std::size_t TextUnits = 300;

    std::uint32_t id = 0;
    char16_t preset[TextUnits] = {};
    char16_t name[TextUnits] = {};
};

class IAppSync {
public:
    virtual ~IAppSync() = default;

    // While true the tray menu grays its display modes.
    virtual bool IsApplying() = 0;

    virtual bool IsEnabled() = 0;
    // Stores the choice.
    virtual void SetEnabled(bool on) = 0;
    // The entry starts with the preset "none".
    virtual void AddApplication(const std::u16string& name, const std::u16string& path) = 0;
    virtual void Reload(std::uint64_t value) = 0;
    // Enumerates the running applications again.
    virtual void Refresh() = 0;
    // Queues the job that applies the application's entry.
    virtual void SelectApplication(std::uint32_t id) = 0;
    virtual void GetPresetNames(std::uint32_t display, std::vector<std::u16string>& names) = 0;
    virtual std::uint32_t GetSettingCount() = 0;
    // Copies at most `count` entries and sets `count` to the number copied.
    virtual void GetSettings(AppSyncSetting* settings, std::uint32_t& count) = 0;
    virtual void SetAction(std::uint32_t id, const std::u16string& preset, bool skip) = 0;
};

} // namespace Lumira
