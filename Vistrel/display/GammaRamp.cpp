/*
 * Turns a display's brightness, contrast and colour balance into a 3 by 256 gamma ramp and sends
 * it to the device through GDI. SetParameters stores the settings and derives a level and a gain
 * per channel; build or buildCompensated then turns brightness into an offset, and Apply combines
 * offset, gains and contrast with the base ramp. Nothing reaches the screen until one of the two
 * build calls runs, and deviceName must be set by then, because Apply returns silently on an empty
 * name.
 */
#include "Vistrel/display/GammaRamp.h"

#include "Platform/core/Text.h"
#include "Platform/display/GammaRamps.h"
#include "Vistrel/core/diagnostics/DebugPrint.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Lumira {

namespace {

constexpr GammaMode kModes[] = {{0, 1.0, 0.5, 8},  {1, 0.4, 0.79, 5}, {2, 0.9, 0.8, 5}, {3, 1.0, 0.5, 5},
                                {4, 0.5, 0.5, 11}, {5, 1.0, 0.5, 5},  {-1, 0, 0, 0}};

constexpr GammaPreset kPresets[] = {{1, 249, 256, 242}, {2, 255, 255, 255}, {3, 256, 250, 205}, {4, 256, 253, 218},
                                    {5, 256, 251, 229}, {6, 256, 250, 240}, {7, 256, 250, 254}, {8, 211, 223, 255},
                                    {9, 204, 219, 255}, {10, 193, 213, 255}, {-1, 0, 0, 0}};

// A gain in 256ths, held within int: settings may come from a file with any finite value.
int Level(double gain)
{
    // Truncates toward zero, so 0.5 gives 128. NaN has to be caught before the clamp, which would
    // let it through to an integer conversion with no defined result.
    const double level = std::trunc(gain * 256);
    if (std::isnan(level)) {
        return 0;
    }
    return static_cast<int>(std::clamp(level, static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

} // namespace

// Starts from the straight-line ramp: multiplying by 257 spreads 0..255 over the full 16 bits,
// with 255 * 257 = 65535.
GammaRamp::GammaRamp()
{
    for (int v = 0; v < 256; ++v) {
        rampBlock.red[v] = rampBlock.green[v] = rampBlock.blue[v] = static_cast<std::uint16_t>(v * 257);
    }
}

// The count includes the closing row with id -1, so a caller must stop at that row as well as at
// the count.
const GammaMode* GammaRamp::GetModeTable(int* count) const
{
    if (count) {
        *count = 7;
    }
    return kModes;
}

const GammaPreset* GammaRamp::GetPresetTable(int* count) const
{
    if (count) {
        *count = 11;
    }
    return kPresets;
}

// Presets 11 to 13 take the caller's own gains; other ids are looked up in the preset table, and
// an id without a row leaves all three channels at 256.
void GammaRamp::SetParameters(const GdiGammaSettings& s)
{
    brightness = s.brightness;
    contrast = s.contrast;
    int r, g, b;
    if (s.preset >= 11 && s.preset <= 13) {
        r = Level(s.red);
        g = Level(s.green);
        b = Level(s.blue);
    } else {
        double rr = 1.0, gg = 1.0, bb = 1.0;
        int rows = 0;
        const GammaPreset* table = GetPresetTable(&rows);
        for (int i = 0; table && i < rows && table[i].id != -1; ++i) {
            if (table[i].id == s.preset) {
                // Scaling by the largest entry puts the strongest channel at 256. Preset 8 (211,
                // 223, 255) becomes 211, 223, 256 after truncation.
                const int m = std::max({table[i].red, table[i].green, table[i].blue});
                if (m >= 1) {
                    rr = static_cast<double>(table[i].red) / m;
                    gg = static_cast<double>(table[i].green) / m;
                    bb = static_cast<double>(table[i].blue) / m;
                }
                break;
            }
        }
        r = static_cast<int>(std::trunc(rr * 256));
        g = static_cast<int>(std::trunc(gg * 256));
        b = static_cast<int>(std::trunc(bb * 256));
    }
    redLevel = r / 256.0;
    greenLevel = g / 256.0;
    blueLevel = b / 256.0;
    const int m = std::max({r, g, b});
    // With no positive channel there is nothing to divide by: the levels above are already
    // updated, but the gains keep their former values.
    if (m < 1) {
        return;
    }
    // Gains are relative to the strongest channel, so levels of 128, 64, 128 give 1, 0.5, 1. The
    // floor of 0.001 keeps a channel from being multiplied by zero or less.
    redGain = std::max(0.001, static_cast<double>(r) / m);
    greenGain = std::max(0.001, static_cast<double>(g) / m);
    blueGain = std::max(0.001, static_cast<double>(b) / m);
}

bool GammaRamp::GetPresetIds(std::vector<std::int32_t>& ids) const
{
    ids.clear();
    int rows = 0;
    const GammaPreset* table = GetPresetTable(&rows);
    for (int i = 0; table && i < rows && table[i].id != -1; ++i) {
        ids.push_back(table[i].id);
    }
    return !ids.empty();
}

// Brightness 0.5 is neutral; 1.0 raises the ramp by 0.25 * 65536 = 16384.
void GammaRamp::build() { Apply((brightness - 0.5) * 0.5 * 65536); }

void GammaRamp::buildCompensated()
{
    // The gains lose overall dimness, since the strongest is scaled to 1; this offset brings it
    // back by lowering the ramp. With all levels at 0.5, k is 13107.2 and, being equal, they count
    // it twice: -26214.4 at neutral brightness.
    const double m = std::max({redLevel, greenLevel, blueLevel});
    const double k = (1 - m) * 26214.4;
    double offset = (brightness - 0.5) * 0.5 * 65536 - k;
    if (redLevel == greenLevel && greenLevel == blueLevel) {
        offset -= k;
    }
    Apply(offset);
}

void GammaRamp::Apply(double offset)
{
    if (deviceName.empty()) {
        return;
    }
    HDC dc = Platform::CreateDC("DISPLAY", Platform::Utf16ToUtf8(deviceName));
    if (!dc) {
        DebugPrintW("[GammaRamp::build] CreateDC failed.\n");
        return;
    }
    // Contrast 0..1 becomes a factor of 0.75..1.25, with 0.5 neutral. It multiplies the offset
    // too, because the offset is added first.
    const double factor = (contrast - 0.5) * 0.5 + 1;
    const std::array<const std::array<std::uint16_t, 256>*, 3> bases = {&rampBlock.red, &rampBlock.green, &rampBlock.blue};
    const std::array<double, 3> gains = {redGain, greenGain, blueGain};
    Platform::GammaRamp ramp{};
    for (int c = 0; c < 3; ++c) {
        for (int v = 0; v < 256; ++v) {
            const double x = std::trunc(((*bases[c])[v] * gains[c] + offset) * factor + 0.5);
            ramp[c][v] = std::isnan(x) ? 0 : static_cast<WORD>(std::clamp(x, 0.0, 65535.0));
        }
    }
    // A ramp the device refuses leaves the one it has; there is no caller to tell.
    static_cast<void>(Platform::SetDeviceGammaRamp(dc, ramp));
    Platform::DeleteDC(dc);
}

} // namespace Lumira
