#include "Vistrel/core/tables/ColorModePresetTable.h"

namespace Lumira {

std::int32_t ColorModeDisplayKind(bool supportedPlatformDisplay, bool excludedPlatformDisplay,
                                  bool hasMatchingDisplay, bool secondAllInOneModel)
{
    if (supportedPlatformDisplay) {
        return hasMatchingDisplay ? 13 : 7;
    }
    if (excludedPlatformDisplay) {
        return hasMatchingDisplay ? 14 : 6;
    }
    if (secondAllInOneModel) {
        return 12;
    }
    return NoProductDisplayKind;
}

bool ColorModePresetMatches(const ColorModePreset& preset, std::int32_t displayKind, std::string_view profileName)
{
    return preset.displayKind == displayKind && profileName.find(preset.name) != std::string_view::npos;
}

std::int32_t FindColorModeForProfile(std::int32_t displayKind, std::string_view profileName)
{
    for (const ColorModePreset& preset : ColorModePresetTable) {
        if (ColorModePresetMatches(preset, displayKind, profileName)) {
            return preset.mode;
        }
    }
    return -1;
}

std::vector<std::int32_t> ColorModesToSync(std::int32_t displayKind, std::string_view profileName,
                                           std::int32_t currentMode)
{
    std::vector<std::int32_t> modes;
    for (const ColorModePreset& preset : ColorModePresetTable) {
        if (ColorModePresetMatches(preset, displayKind, profileName) && preset.mode != currentMode) {
            modes.push_back(preset.mode);
        }
    }
    return modes;
}

} // namespace Lumira
