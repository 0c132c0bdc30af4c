/*
 * Turns a display's kind and its colour profile's name into mode numbers. The caller gets the kind
 * from ColorModeDisplayKind and passes it to one of two table scans, which share one row test: one
 * scan stops at the first hit, the other gathers hits.
 */
#include "Vistrel/core/tables/ColorModePresetTable.h"

namespace Lumira {

MonitorType ColorModeDisplayKind(bool supportedPlatformDisplay, bool excludedPlatformDisplay, bool hasMatchingDisplay,
                                 bool secondAllInOneModel)
{
    if (supportedPlatformDisplay) {
        return hasMatchingDisplay ? MonitorType::SupportedPlatformPelto : MonitorType::SupportedPlatformPanel;
    }
    if (excludedPlatformDisplay) {
        return hasMatchingDisplay ? MonitorType::ExcludedPlatformPelto : MonitorType::ExcludedPlatformPanel;
    }
    if (secondAllInOneModel) {
        return MonitorType::SecondAllInOneModel;
    }
    return MonitorType::None;
}

bool ColorModePresetMatches(const ColorModePreset& preset, MonitorType displayKind, std::string_view profileName)
{
    // The row's name may sit anywhere in the profile name, so "Photos and Videos (DCI-P3)" also
    // satisfies an excluded platform's "Photos and Videos" row.
    return preset.displayKind == displayKind && profileName.find(preset.name) != std::string_view::npos;
}

std::int32_t FindColorModeForProfile(MonitorType displayKind, std::string_view profileName)
{
    for (const ColorModePreset& preset : ColorModePresetTable) {
        if (ColorModePresetMatches(preset, displayKind, profileName)) {
            return preset.mode;
        }
    }
    return -1;
}

std::vector<std::int32_t> ColorModesToSync(MonitorType displayKind, std::string_view profileName,
                                           std::int32_t currentMode)
{
    std::vector<std::int32_t> modes;
    for (const ColorModePreset& preset : ColorModePresetTable) {
        // For SupportedPlatformPanel, "Native Default" gives {13, 0} at current mode 5, but {0} at
        // 13.
        if (ColorModePresetMatches(preset, displayKind, profileName) && preset.mode != currentMode) {
            modes.push_back(preset.mode);
        }
    }
    return modes;
}

} // namespace Lumira
