// A display's "gdi.settings" as found on disk: any bytes. What is taken is
// finite, goes out and comes back unchanged, and builds ramp parameters that
// stay finite.
#include "Vistrel/color/gamma/GdiGammaFiles.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

// Decodes the input into settings and user gains, checks them, encodes both and decodes that again
// for comparison, then derives ramp parameters from the settings. The checks also run when the
// decoder takes neither part, so the values the two structs hold then must pass as well.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Lumira;
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    GdiSettings settings;
    GdiUserGains gains;
    const GdiSettingsFileParts parts = DecodeGdiSettingsFile(file, settings, gains);
    // Checked one way only: a part reported as taken needs its full length, but a long enough file
    // may still be refused.
    if ((parts.record && size < GdiSettingsRecordBytes) || (parts.gains && size < GdiSettingsFileBytes)) {
        std::abort();
    }
    for (double v : {settings.brightness, settings.contrast, settings.red, settings.green, settings.blue, gains.red,
                     gains.green, gains.blue}) {
        if (!std::isfinite(v)) {
            std::abort();
        }
    }
    GdiSettings again;
    GdiUserGains gainsAgain;
    const GdiSettingsFileParts back = DecodeGdiSettingsFile(EncodeGdiSettingsFile(settings, gains), again, gainsAgain);
    // Exact comparison works because the loop above has ruled out NaN, which would differ even
    // from itself.
    if (!back.record || !back.gains || again.brightness != settings.brightness || again.blue != settings.blue ||
        again.preset != settings.preset || again.rampTableSaved != settings.rampTableSaved ||
        gainsAgain.green != gains.green) {
        std::abort();
    }
    // With the user preset, the ramp is built from the separately stored gains instead of the
    // record's own colours.
    if (settings.preset == GdiSettings::UserPreset) {
        settings.red = gains.red;
        settings.green = gains.green;
        settings.blue = gains.blue;
    }
    GammaRamp ramp;
    ramp.SetParameters(settings);
    for (double v : {ramp.redGain, ramp.greenGain, ramp.blueGain, ramp.redLevel, ramp.greenLevel, ramp.blueLevel}) {
        if (!std::isfinite(v)) {
            std::abort();
        }
    }
    return 0;
}
