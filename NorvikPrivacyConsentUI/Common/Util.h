// Static helpers of the consent screens: layout direction, string resources,
// colour texts and the language override from the local "properties.json".
#pragma once

#include "Platform/xaml/Color.h"

#include <string>
#include <string_view>

namespace NorvikPrivacyConsentUI::Common {

inline constexpr std::string_view ResourceMapName = "NorvikPrivacyConsentUI/Resources";

class Util {
public:
    // The view-independent context's "LayoutDirection" is exactly "RTL".
    static bool IsAppLanguageRightToLeft();
    // "" for a key the map doesn't hold.
    static std::string GetResource(std::string_view key);
    // Every "#" removed, then RRGGBB (either case), opaque; raises
    // std::invalid_argument for fewer than six characters or a non-hex digit.
    static Platform::Xaml::Color ConvertColorFromHexString(std::string_view text);
    // The primary language override from "FORCE_LANGUAGE" of the local
    // "properties.json", else the first preferred language.
    static void CheckForLocaleOverride();
};

} // namespace NorvikPrivacyConsentUI::Common
