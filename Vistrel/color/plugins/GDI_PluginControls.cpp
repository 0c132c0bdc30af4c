// The control codes a display without DDC/CI answers through its ramp.
#include "Vistrel/color/plugins/GDI_Plugin.h"
#include "Vistrel/core/features/VcpCodes.h"

#include "Vistrel/color/gamma/GdiGammaFiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Lumira {

namespace {

constexpr std::int32_t kPercentMaximum = 100;

// The integer part of field x 100 + 0.5, held within 32 bits: a record read
// from a file may hold any finite double.
std::int32_t PercentOf(double field)
{
    // 0.756 becomes 75.6 + 0.5 = 76.1 and so 76; 0.5 becomes 50.5 and so 50.
    const double x = std::trunc(field * 100 + 0.5);
    if (std::isnan(x)) {
        return 0;
    }
    // The clamp comes before the cast because converting a double outside the target's range is
    // undefined: a field of 1e300 ends as 2147483647. A NaN would pass the clamp, hence the
    // earlier test.
    return static_cast<std::int32_t>(std::clamp(x, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                                static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

// Returns the address of the field, so a caller can read and write through it. Other codes give
// null; GetVcp and SetVcp use the result unchecked because they call this only under the three
// gain cases.
double* GainOf(GdiGammaSettings& settings, std::int32_t code)
{
    switch (code) {
    case VcpCode::RedGain: return &settings.red;
    case VcpCode::GreenGain: return &settings.green;
    case VcpCode::BlueGain: return &settings.blue;
    default: return nullptr;
    }
}

double* GainOf(GdiUserGains& gains, std::int32_t code)
{
    switch (code) {
    case VcpCode::RedGain: return &gains.red;
    case VcpCode::GreenGain: return &gains.green;
    case VcpCode::BlueGain: return &gains.blue;
    default: return nullptr;
    }
}

} // namespace

// Scales the preset's levels so that the largest becomes 1.0: levels 200, 150 and 100 give 1.0,
// 0.75 and 0.5. The search ends at the row count or at id -1, whichever comes first, and the first
// matching row is used.
void GDI_Plugin::SetPresetGains(const GammaRamp& ramp, std::int32_t preset, GdiGammaSettings& settings)
{
    settings.red = settings.green = settings.blue = 1.0;
    int rows = 0;
    const GammaPreset* table = ramp.GetPresetTable(&rows);
    for (int i = 0; table != nullptr && i < rows && table[i].id != -1; ++i) {
        if (table[i].id != preset) {
            continue;
        }
        const std::int32_t largest = std::max({table[i].red, table[i].green, table[i].blue});
        // Without a level of at least 1 there is no divisor, and the gains stay at the 1.0 set at
        // the start.
        if (largest >= 1) {
            settings.red = static_cast<double>(table[i].red) / largest;
            settings.green = static_cast<double>(table[i].green) / largest;
            settings.blue = static_cast<double>(table[i].blue) / largest;
        }
        return;
    }
}

// Answers from the stored record, not from the hardware, so a value set a moment ago is seen even
// while its apply is still queued.
bool GDI_Plugin::GetVcp(std::uint32_t display, std::int32_t code, std::int32_t& minimum, std::int32_t& maximum,
                        std::int32_t& value)
{
    GdiSettings settings;
    if (!GetSettings(KeyOf(display), settings)) {
        return false;
    }
    minimum = 0;
    maximum = kPercentMaximum;
    switch (code) {
    case VcpCode::Brightness: value = PercentOf(settings.brightness); break;
    case VcpCode::Contrast: value = PercentOf(settings.contrast); break;
    case VcpCode::RedGain:
    case VcpCode::GreenGain:
    case VcpCode::BlueGain: value = PercentOf(*GainOf(settings, code)); break;
    case VcpCode::ColorPreset:
        value = settings.preset;
        maximum = MaxColorPreset;
        break;
    case VcpCode::DisplayMode:
        value = settings.displayMode;
        maximum = MaxDisplayMode;
        break;
    default: return false;
    }
    return true;
}

// Edits local copies of the record and the user gains, then stores, applies and announces them.
// False means that nothing was stored or queued: the display, a ramp it needs or the code is
// unknown, or the value is in force already.
bool GDI_Plugin::SetVcp(std::uint32_t display, std::int32_t code, std::int32_t value)
{
    const std::uint32_t key = KeyOf(display);
    GdiSettings settings;
    if (!GetSettings(key, settings)) {
        return false;
    }
    GdiUserGains gains = UserGains(key);
    // Percent becomes a fraction capped at 1.0: 75 gives 0.75 and 150 gives 1.0.
    const double v = std::min(value / 100.0, 1.0); // no lower bound
    GammaRamp ramp;
    switch (code) {
    case VcpCode::Brightness:
    case VcpCode::Contrast: {
        double& field = code == VcpCode::Brightness ? settings.brightness : settings.contrast;
        if (field == v) {
            return false;
        }
        field = v;
        break;
    }
    case VcpCode::ColorPreset:
        // The ramp is fetched for its preset table; a display without one cannot change presets,
        // not even to the user preset.
        if (settings.preset == value || !GetRamp(key, ramp)) {
            return false;
        }
        settings.preset = value;
        if (value == GdiSettings::UserPreset) {
            settings.red = gains.red;
            settings.green = gains.green;
            settings.blue = gains.blue;
        } else {
            SetPresetGains(ramp, value, settings);
        }
        break;
    // A gain goes into the user's gains and into the record shown now, while the preset number
    // stays. A later switch to UserPreset brings the user's gains back.
    case VcpCode::RedGain:
    case VcpCode::GreenGain:
    case VcpCode::BlueGain:
        *GainOf(gains, code) = v;
        if (*GainOf(settings, code) == v) {
            return false;
        }
        *GainOf(settings, code) = v;
        break;
    case VcpCode::DisplayMode: {
        if (settings.displayMode == value || !GetRamp(key, ramp)) {
            return false;
        }
        settings.displayMode = value;
        // Defaults for a mode missing from the table, read back as 50, 50 and preset 2; a matching
        // row replaces all three.
        settings.brightness = settings.contrast = 0.5;
        settings.preset = NeutralPreset;
        int rows = 0;
        const GammaMode* modes = ramp.GetModeTable(&rows);
        for (int i = 0; modes != nullptr && i < rows && modes[i].id != -1; ++i) {
            if (modes[i].id == value) {
                settings.brightness = modes[i].brightness;
                settings.contrast = modes[i].contrast;
                settings.preset = modes[i].preset;
                break;
            }
        }
        break;
    }
    default: return false;
    }
    // Both tables are written before the post and the read-back: the job may run at once and saves
    // from them, and RaiseReadBack takes the value from settings_.
    StoreSettings(key, settings);
    StoreUserGains(key, gains);
    static_cast<void>(PostApply(key, settings, true));
    RaiseReadBack(key, code);
    std::int32_t minimum = 0, maximum = 0, preset = 0;
    if (code == VcpCode::ColorPreset && GetVcp(key, VcpCode::ColorPreset, minimum, maximum, preset) &&
        preset >= GdiSettings::UserPreset && preset <= LastOwnGainsPreset) {
        // Listeners see the gains that now apply.
        for (std::int32_t gain : {VcpCode::RedGain, VcpCode::GreenGain, VcpCode::BlueGain}) {
            std::int32_t current = 0;
            if (GetVcp(key, gain, minimum, maximum, current)) {
                RaiseVcp(key, gain, current, kPercentMaximum, kPercentMaximum);
            }
        }
    }
    return true;
}

void GDI_Plugin::Reset(std::uint32_t display)
{
    const std::uint32_t key = KeyOf(display);
    const GdiSettings settings = DefaultsFor(key);
    settings_.Erase(key);
    StoreSettings(key, settings);
    userGains_.Erase(key);
    StoreUserGains(key, GdiUserGains{});
    // The files then hold the defaults, with the base ramp a reset leaves alone.
    static_cast<void>(PostApply(key, settings, true));
    // Raised with fixed numbers, since GetVcp does not answer this code and a read-back would
    // raise nothing.
    RaiseVcp(key, VcpCode::RestoreFactoryDefaults, 1, 1, 0);
}

bool GDI_Plugin::GetSupportedValues(std::uint32_t display, std::int32_t code, std::vector<std::int32_t>& values)
{
    const std::uint32_t key = KeyOf(display);
    GdiSettings settings;
    if (!GetSettings(key, settings)) {
        return false;
    }
    GammaRamp ramp;
    switch (code) {
    case VcpCode::ColorPreset:
        return GetRamp(key, ramp) && ramp.GetPresetIds(values);
    case VcpCode::DisplayMode:
        // The modes a display-mode write takes.
        if (GetRamp(key, ramp)) {
            values.clear();
            int rows = 0;
            const GammaMode* modes = ramp.GetModeTable(&rows);
            for (int i = 0; modes != nullptr && i < rows && modes[i].id != -1; ++i) {
                values.push_back(modes[i].id);
            }
        }
        return true;
    // These codes have no list, so values is left as it came; the range comes from GetVcp.
    case VcpCode::Brightness:
    case VcpCode::Contrast:
    case VcpCode::RedGain:
    case VcpCode::GreenGain:
    case VcpCode::BlueGain: return true; // continuous
    default: return false;
    }
}

bool GDI_Plugin::SetRampTable(std::uint32_t display, const std::uint16_t* tables, std::size_t bytes)
{
    constexpr std::size_t kTableBytes = 3 * 256 * sizeof(std::uint16_t);
    if (tables == nullptr || bytes != kTableBytes) {
        return false;
    }
    const std::uint32_t key = KeyOf(display);
    GammaRamp ramp;
    if (!GetRamp(key, ramp)) {
        return false;
    }
    ramp.rampBlock.byteCount = static_cast<std::uint32_t>(GammaRampFileBytes);
    // The input holds red, green and blue in a row; the offsets 256 and 512 count 16-bit entries,
    // which is 512 and 1024 bytes.
    std::memcpy(ramp.rampBlock.red.data(), tables, sizeof ramp.rampBlock.red);
    std::memcpy(ramp.rampBlock.green.data(), tables + 256, sizeof ramp.rampBlock.green);
    std::memcpy(ramp.rampBlock.blue.data(), tables + 512, sizeof ramp.rampBlock.blue);
    // Only the base table in memory changes here. The display shows it after the next apply, for
    // example through Reapply.
    ramps_.Set(key, ramp);
    return true;
}

bool GDI_Plugin::Reapply(std::uint32_t display)
{
    const std::uint32_t key = KeyOf(display);
    GdiSettings settings;
    // True says that the unsaved apply was accepted as a job; how the apply ended is not returned.
    return GetSettings(key, settings) && PostApply(key, settings, false);
}

} // namespace Lumira
