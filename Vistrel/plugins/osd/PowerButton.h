// The computer's power button while the on-screen-display plug-in is in game
// mode: its action in every power plan, on mains and on battery, is switched
// to doing nothing through WMI and put back afterwards. The values replaced
// are kept in memory and in "PowerButtonConfig.xml" of the application's
// common data folder, so a restart can still put them back. Runs on a
// thread in a COM apartment.
#pragma once

#include "Vistrel/plugins/osd/PowerButtonConfig.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {
class WbemClassObject;
class WbemServices;
}

namespace Lumira {

class IProduct;

class PowerButton {
public:
    static constexpr std::string_view FileName = "PowerButtonConfig.xml";
    static constexpr std::string_view SettingGuid = "7648efa3-dd9c-4e3e-b566-50f929386280";
    static constexpr std::int32_t DoNothing = 0;

    // Loads the file; without the product's storage there is no file.
    explicit PowerButton(IProduct* product);
    virtual ~PowerButton() = default;
    PowerButton(const PowerButton&) = delete;
    PowerButton& operator=(const PowerButton&) = delete;

    // True when the settings could be queried. A value already switched off
    // does not replace the one recorded before it, so a second switch-off
    // keeps the user's own setting.
    bool DisablePowerButton();
    // Puts the recorded values back; the record stays.
    bool RestorePowerButton();
    // Activates the active plan again, so Windows applies a changed setting.
    bool activateCurrentPowerPlan();
    bool SaveConfig();
    bool LoadConfig();

    PowerButtonSettings Recorded() const;

private:
    // Connected to the power namespace with its proxy security set; null on any failure.
    static std::unique_ptr<Platform::WbemServices> Connect();
    // Hands each power-button setting and its identifier to `change`, which
    // answers whether it wrote it; after a write the current plan is activated
    // again. Nothing when the settings could not be read, else whether one was written.
    using SettingChange =
        std::function<bool(Platform::WbemServices&, Platform::WbemClassObject&, const std::string& id)>;
    std::optional<bool> ChangeButtonSettings(const SettingChange& change);

    mutable std::mutex mutex_;
    PowerButtonSettings recorded_; // guarded by mutex_
    std::optional<std::filesystem::path> path_;
};

} // namespace Lumira
