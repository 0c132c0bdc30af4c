// The GDI gamma plug-in's record of one display: what the ramp builder reads,
// plus the emulated display mode and whether the display's base ramp is kept
// in a file of its own. The user's own gains (colour preset 11) are apart.
#pragma once

#include "Vistrel/color/GdiGammaSettings.h"

#include <cstdint>

namespace Lumira {

struct GdiSettings : GdiGammaSettings {
    static constexpr std::int32_t UserPreset = 11;

    GdiSettings() { preset = UserPreset; }

    std::int32_t displayMode = 0;
    // Non-zero: the base ramp is saved in "gdi.gammaramp" and loaded from there.
    std::int32_t rampTableSaved = 0;
};

struct GdiUserGains {
    double red = 1.0;
    double green = 1.0;
    double blue = 1.0;
};

} // namespace Lumira
