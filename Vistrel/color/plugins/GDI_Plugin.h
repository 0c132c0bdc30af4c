// The GDI gamma plug-in (PluginIds::GdiGamma): for every display a settings
// record, the user's own gains and a gamma ramp (device name and base table),
// kept in three tables keyed by display key. A change rebuilds the display's
// ramp and loads it through GDI, and is saved in the display's files
// ("gdi.settings", "gdi.gammaramp" in the data folder, named after the
// display). Through IGdi the on-screen-display plug-ins drive a display
// without DDC/CI as a monitor with control codes 0x04, 0x10, 0x12, 0x14,
// 0x16, 0x18, 0x1A and 0xDC, and every change is raised as "vcp<code>".
//
// Display key: an id is resolved by the displays plug-in (0 the current
// display, a small number the n-th active one), then keyed 0x10000 + its low
// 16 bits, its source: displays that mirror each other share one ramp.
//
// Threads: IGdi runs on the callers' threads; each table has its own lock,
// held only to copy one entry in or out. Loading, applying and saving run on
// the product's worker, one display at a time, through jobs that reach the
// plug-in by a link cut when it stops. The last ramps loaded stay in force
// after the plug-in stops.
#pragma once

#include "Vistrel/color/GdiSettings.h"
#include "Vistrel/color/plugins/ApplyGDIJob.h"
#include "Vistrel/core/containers/DisplayInfo.h"
#include "Vistrel/core/containers/LockedMap.h"
#include "Vistrel/core/events/EventListener.h"
#include "Vistrel/core/features/IGdi.h"
#include "Vistrel/core/plugins/PlugInBase.h"
#include "Vistrel/display/GammaRamp.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Lumira {

class IDisplay;
class ILumiraJob;
class IStorage;

class GDI_Plugin : public PlugInBase, public IGdi {
public:
    static constexpr PluginID Id = PluginIds::GdiGamma;

    // Ranges of the emulated control codes.
    static constexpr std::int32_t MaxColorPreset = 11;
    static constexpr std::int32_t MaxDisplayMode = 16;
    // The colour preset a display mode falls back to when the mode is not in the table.
    static constexpr std::int32_t NeutralPreset = 2;
    // Presets 11 to 13 show the record's own gains, the others the table's levels.
    static constexpr std::int32_t LastOwnGainsPreset = 13;
    static constexpr std::uint32_t KeyBase = 0x10000;
    // The data folder the files live in.
    static constexpr std::int32_t FilesFolderKind = 1;

    explicit GDI_Plugin(IProduct* owner);
    ~GDI_Plugin() override;

    // Start: the displays plug-in, the storage, the dependency on plug-in 3
    // and its data events; loading once plug-in 3 is ready.
    std::int32_t SetReady() override;
    void OnStop() override;
    void OnPluginState(std::uint32_t pluginId, std::int32_t state) override;
    // "ConfigChanged" reloads every display; "SettingChanged" reapplies them unsaved.
    void OnDataEvent(std::uint32_t sourceId, const DataEventArgs* args) override;

    // IGdi
    void Reset(std::uint32_t display) override;
    bool GetVcp(std::uint32_t display, std::int32_t code, std::int32_t& minimum, std::int32_t& maximum,
                std::int32_t& value) override;
    bool SetVcp(std::uint32_t display, std::int32_t code, std::int32_t value) override;
    bool GetSupportedValues(std::uint32_t display, std::int32_t code, std::vector<std::int32_t>& values) override;
    bool SetRampTable(std::uint32_t display, const std::uint16_t* tables, std::size_t bytes) override;
    bool Reapply(std::uint32_t display) override;

    // Worker side. False when the displays plug-in does not know the display
    // or it has no ramp; saving then writes nothing.
    [[nodiscard]] virtual bool ApplySettings(std::uint32_t key, GdiSettings settings, bool save);
    // Writes the display's files; false only when the display or its record is missing.
    bool SaveSettings(std::uint32_t key);
    // Reads every screen's files, keeps and applies them, then reports ready.
    void LoadDisplays();

    // The display's files; each false when nothing usable was read or written.
    bool ReadSettingsFile(const DisplayInfo& display, GdiSettings& settings, GdiUserGains& gains);
    bool WriteSettingsFile(const DisplayInfo& display, const GdiSettings& settings, const GdiUserGains& gains);
    bool ReadRampFile(const DisplayInfo& display, GammaRampBlock& block);
    bool WriteRampFile(const DisplayInfo& display, const GammaRampBlock& block);

    // The table key of a display argument.
    std::uint32_t KeyOf(std::uint32_t display);

protected:
    // Loads the record into the display's ramp, plain or offset for the
    // preset's levels, and saves when asked.
    bool ApplyRamp(std::uint32_t key, const GdiSettings& settings, bool save, bool compensated);
    // Queues an apply on the product's worker (at once when already on it).
    virtual bool PostApply(std::uint32_t key, const GdiSettings& settings, bool save);
    bool PostJob(std::shared_ptr<ILumiraJob> job);
    void RaiseVcp(std::uint32_t key, std::int32_t code, std::int32_t current, std::int32_t maximum,
                  std::int32_t minimum);
    // Reads the code back and raises it with the range GetVcp gives.
    void RaiseReadBack(std::uint32_t key, std::int32_t code);

    bool GetSettings(std::uint32_t key, GdiSettings& settings) const { return settings_.Get(key, settings); }
    void StoreSettings(std::uint32_t key, const GdiSettings& settings) { settings_.Set(key, settings); }
    GdiUserGains UserGains(std::uint32_t key) const;
    void StoreUserGains(std::uint32_t key, const GdiUserGains& gains) { userGains_.Set(key, gains); }
    bool GetRamp(std::uint32_t key, GammaRamp& ramp) const { return ramps_.Get(key, ramp); }
    bool HasRamp(std::uint32_t key) const { return ramps_.Contains(key); }
    // The defaults of a reset; the ramp-saved flag follows whether the display has a ramp.
    GdiSettings DefaultsFor(std::uint32_t key) const;

    // The preset's levels over the largest of them; 1.0 each for a preset not in the table.
    static void SetPresetGains(const GammaRamp& ramp, std::int32_t preset, GdiGammaSettings& settings);

    WeakLink<GDI_Plugin> Link() const { return link_.Link(); }

private:
    void PostLoad();
    // The screen record of the key's source, else the displays plug-in's record of the key.
    bool FindDisplay(std::uint32_t key, DisplayInfo& record);
    // The host path of one of the display's files; none without storage or a usable name.
    std::optional<std::string> FilePath(const DisplayInfo& display, const char* fileName);

    IDisplay* displays_ = nullptr;
    IStorage* storage_ = nullptr;
    LockedMap<std::uint32_t, GdiSettings> settings_;
    LockedMap<std::uint32_t, GdiUserGains> userGains_;
    LockedMap<std::uint32_t, GammaRamp> ramps_;
    WeakLinkOwner<GDI_Plugin> link_{this};
    EventListener listener_;
};

} // namespace Lumira
