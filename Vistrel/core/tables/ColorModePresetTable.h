// Which monitor colour mode (control code 0xDC) goes with a default colour
// profile's name, per kind of product display. Order matters: the first match wins.
#pragma once

#include "Vistrel/core/detection/MonitorType.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace Lumira {

struct ColorModePreset {
    std::int32_t mode;
    MonitorType displayKind;
    std::string_view name;
};

inline constexpr std::array<ColorModePreset, 34> ColorModePresetTable{{
    {13, MonitorType::SupportedPlatformPanel, "Native"},
    {10, MonitorType::SupportedPlatformPanel, "Web(sRGB)"},
    {11, MonitorType::SupportedPlatformPanel, "Printing and Imaging (Adobe RGB)"},
    {12, MonitorType::SupportedPlatformPanel, "Photos and Videos (DCI-P3)"},
    {77, MonitorType::SupportedPlatformPanel, "Low Blue Light"},
    {0, MonitorType::SupportedPlatformPanel, "Default"},
    {11, MonitorType::SupportedPlatformPanel, "Photo(AdobeRGB)"},
    {12, MonitorType::SupportedPlatformPanel, "Movie(DCI-P3)"},
    {13, MonitorType::ExcludedPlatformPanel, "Native"},
    {12, MonitorType::ExcludedPlatformPanel, "Photos and Videos"},
    {0, MonitorType::ExcludedPlatformPanel, "Default"},
    {256, MonitorType::SecondAllInOneModel, "sRGB D65"},
    {257, MonitorType::SecondAllInOneModel, "sRGB D50"},
    {258, MonitorType::SecondAllInOneModel, "P3 D65"},
    {259, MonitorType::SecondAllInOneModel, "BT.709"},
    {260, MonitorType::SecondAllInOneModel, "Adobe RGB D65"},
    {13, MonitorType::SecondAllInOneModel, "Native"},
    {77, MonitorType::SecondAllInOneModel, "Low Blue Light"},
    {13, MonitorType::SupportedPlatformPelto, "Native"},
    {10, MonitorType::SupportedPlatformPelto, "Web(sRGB)"},
    {11, MonitorType::SupportedPlatformPelto, "Printing and Imaging (Adobe RGB)"},
    {77, MonitorType::SupportedPlatformPelto, "Low Blue Light"},
    {78, MonitorType::SupportedPlatformPelto, "Work"},
    {79, MonitorType::SupportedPlatformPelto, "Low Light"},
    {80, MonitorType::SupportedPlatformPelto, "Entertainment"},
    {81, MonitorType::SupportedPlatformPelto, "Photos and Videos (P3-D65)"},
    {0, MonitorType::SupportedPlatformPelto, "Default"},
    {13, MonitorType::ExcludedPlatformPelto, "Native"},
    {12, MonitorType::ExcludedPlatformPelto, "Photos and Videos"},
    {77, MonitorType::ExcludedPlatformPelto, "Low Blue Light"},
    {78, MonitorType::ExcludedPlatformPelto, "Work"},
    {79, MonitorType::ExcludedPlatformPelto, "Low Light"},
    {80, MonitorType::ExcludedPlatformPelto, "Entertainment"},
    {0, MonitorType::ExcludedPlatformPelto, "Default"},
}};

// The kind of the product display from the platform tests, tested in the
// table's order: supported platform display first, then excluded platform
// display, then the second all-in-one model; MonitorType::None, which no row
// has, when none holds.
MonitorType ColorModeDisplayKind(bool supportedPlatformDisplay, bool excludedPlatformDisplay,
                                  bool hasMatchingDisplay, bool secondAllInOneModel);

// A row matches when its kind is `displayKind` and its name occurs in the
// profile name (exact, case-sensitive).
bool ColorModePresetMatches(const ColorModePreset& preset, MonitorType displayKind, std::string_view profileName);

// The mode of the first matching row; -1 when none matches.
std::int32_t FindColorModeForProfile(MonitorType displayKind, std::string_view profileName);

// The modes to set, in order, to bring a monitor that reads `currentMode` in
// line with the profile: every matching row whose mode differs from it.
std::vector<std::int32_t> ColorModesToSync(MonitorType displayKind, std::string_view profileName,
                                           std::int32_t currentMode);

} // namespace Lumira
