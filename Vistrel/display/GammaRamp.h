// GammaRamp: builds a display's GDI gamma ramp from its base ramp and the
// user's brightness, contrast and colour preset (or own gains), and applies it
// to the display device.
#pragma once

#include "Vistrel/color/GdiGammaSettings.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Lumira {

struct GammaMode {
    std::int32_t id;
    double brightness;
    double contrast;
    std::int32_t preset;
};

struct GammaPreset {
    std::int32_t id;
    std::int32_t red;
    std::int32_t green;
    std::int32_t blue;
};

// The 1540-byte unit in which a display's base ramp is stored: its byte count, then the ramps.
struct GammaRampBlock {
    std::uint32_t byteCount = 1540;
    std::array<std::uint16_t, 256> red{};
    std::array<std::uint16_t, 256> green{};
    std::array<std::uint16_t, 256> blue{};
};
static_assert(sizeof(GammaRampBlock) == 1540);

class GammaRamp {
public:
    GammaRamp();
    ~GammaRamp() = default;

    virtual const GammaMode* GetModeTable(int* count) const;
    virtual const GammaPreset* GetPresetTable(int* count) const;

    void SetParameters(const GdiGammaSettings& settings);
    void build();
    void buildCompensated();
    bool GetPresetIds(std::vector<std::int32_t>& ids) const;

    std::u16string deviceName;
    double brightness = 0.5;
    double contrast = 0.5;
    double redGain = 1.0;
    double greenGain = 1.0;
    double blueGain = 1.0;
    double redLevel = 1.0;
    double greenLevel = 1.0;
    double blueLevel = 1.0;
    GammaRampBlock rampBlock;

private:
    void Apply(double offset);
};

} // namespace Lumira
