// Which monitor colour mode (control code 0xDC) goes with a default colour
// profile's name, per kind of product display. Order matters: the first match wins.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace Lumira {

struct ColorModePreset {
    std::int32_t mode;
    std::int32_t displayKind;
    std::string_view name;
};

inline constexpr std::array<ColorModePreset, 34> ColorModePresetTable{{
    {13, 7, "Native"},
    {10, 7, "Web(sRGB)"},
    {11, 7, "Printing and Imaging (Adobe RGB)"},
    {12, 7, "Photos and Videos (DCI-P3)"},
    {77, 7, "Low Blue Light"},
    {0, 7, "Default"},
    {11, 7, "Photo(AdobeRGB)"},
    {12, 7, "Movie(DCI-P3)"},
    {13, 6, "Native"},
    {12, 6, "Photos and Videos"},
    {0, 6, "Default"},
    {256, 12, "sRGB D65"},
    {257, 12, "sRGB D50"},
    {258, 12, "P3 D65"},
    {259, 12, "BT.709"},
    {260, 12, "Adobe RGB D65"},
    {13, 12, "Native"},
    {77, 12, "Low Blue Light"},
    {13, 13, "Native"},
    {10, 13, "Web(sRGB)"},
    {11, 13, "Printing and Imaging (Adobe RGB)"},
    {77, 13, "Low Blue Light"},
    {78, 13, "Work"},
    {79, 13, "Low Light"},
    {80, 13, "Entertainment"},
    {81, 13, "Photos and Videos (P3-D65)"},
    {0, 13, "Default"},
    {13, 14, "Native"},
    {12, 14, "Photos and Videos"},
    {77, 14, "Low Blue Light"},
    {78, 14, "Work"},
    {79, 14, "Low Light"},
    {80, 14, "Entertainment"},
    {0, 14, "Default"},
}};

// Display kinds; no row has kind 0.
inline constexpr std::int32_t NoProductDisplayKind = 0;

// The kind of the product display from the platform tests, tested in the
// table's order: supported platform display first, then excluded platform
// display, then the second all-in-one model.
std::int32_t ColorModeDisplayKind(bool supportedPlatformDisplay, bool excludedPlatformDisplay,
                                  bool hasMatchingDisplay, bool secondAllInOneModel);

// A row matches when its kind is `displayKind` and its name occurs in the
// profile name (exact, case-sensitive).
bool ColorModePresetMatches(const ColorModePreset& preset, std::int32_t displayKind, std::string_view profileName);

// The mode of the first matching row; -1 when none matches.
std::int32_t FindColorModeForProfile(std::int32_t displayKind, std::string_view profileName);

// The modes to set, in order, to bring a monitor that reads `currentMode` in
// line with the profile: every matching row whose mode differs from it.
std::vector<std::int32_t> ColorModesToSync(std::int32_t displayKind, std::string_view profileName,
                                           std::int32_t currentMode);

} // namespace Lumira
