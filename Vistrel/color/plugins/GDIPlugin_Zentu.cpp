/*
 * Changes the base gamma plug-in around colour preset 1: a reset or a write of that preset keeps 1
 * in the settings table, while applying replaces it by NeutralPreset on a copy. The apply also
 * decides by platform whether the ramp is compensated.
 */
#include "Vistrel/color/plugins/GDIPlugin_Zentu.h"

#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/features/VcpCodes.h"

namespace Lumira {

GDIPlugin_Zentu::GDIPlugin_Zentu(IProduct* owner) : GDI_Plugin(owner) {}

bool GDIPlugin_Zentu::PostApply(std::uint32_t key, const GdiSettings& settings, bool save)
{
    // ApplySettings is virtual, so the call through the base member pointer still lands in this
    // class's override.
    return PostJob(std::make_shared<ApplyGDIJob<GDIPlugin_Zentu>>(&GDI_Plugin::ApplySettings, Link(), key, settings, save));
}

void GDIPlugin_Zentu::Reset(std::uint32_t display)
{
    const std::uint32_t key = KeyOf(display);
    GdiSettings settings = DefaultsFor(key);
    settings.preset = ResetPreset;
    // Stored before the job is queued, because the save inside the job reads the settings table
    // and not the copy it was given.
    StoreSettings(key, settings);
    StoreUserGains(key, GdiUserGains{});
    static_cast<void>(PostApply(key, settings, true));
    RaiseVcp(key, VcpCode::RestoreFactoryDefaults, 1, 1, 0);
}

bool GDIPlugin_Zentu::SetVcp(std::uint32_t display, std::int32_t code, std::int32_t value)
{
    // Other codes and presets take the base path; preset 1 must not, as it borrows the gains of
    // another preset.
    if (code != VcpCode::ColorPreset || value != ResetPreset) {
        return GDI_Plugin::SetVcp(display, code, value);
    }
    const std::uint32_t key = KeyOf(display);
    GdiSettings settings;
    if (!GetSettings(key, settings) || settings.preset == ResetPreset) {
        return false;
    }
    GammaRamp ramp;
    if (!GetRamp(key, ramp)) {
        return false;
    }
    // Preset 1 is shown as the neutral preset: the gains of table entry 2.
    settings.preset = ResetPreset;
    SetPresetGains(ramp, NeutralPreset, settings);
    StoreSettings(key, settings);
    StoreUserGains(key, UserGains(key));
    static_cast<void>(PostApply(key, settings, true));
    RaiseReadBack(key, VcpCode::ColorPreset);
    return true;
}

bool GDIPlugin_Zentu::ApplySettings(std::uint32_t key, GdiSettings settings, bool save)
{
    if (settings.preset == ResetPreset) {
        settings.preset = NeutralPreset; // on the applied copy; the table keeps 1
    }
    return ApplyRamp(key, settings, save, TestSystemInfo::IsSupportedPlatform());
}

} // namespace Lumira
