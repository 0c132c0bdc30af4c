// Culture-aware number texts: the general format ("G", shortest form that
// reads back the same, the culture's decimal separator, no grouping), the
// whole-percent format ("P0", "15 %") and the current-culture number parse.
#pragma once

#include "Platform/winrt/Culture.h"

#include <optional>
#include <string>
#include <string_view>

namespace Platform {

std::string FormatGeneral(double value, const CultureInfo& culture = CurrentCulture());

// `fraction` 0.15 gives "15 %"; halves round away from zero.
std::string FormatPercent0(double fraction, const CultureInfo& culture = CurrentCulture());

// Optional blanks around, an optional sign, digits with the culture's group
// separator between them and one decimal separator. None for anything else,
// an empty text included.
std::optional<double> ParseNumber(std::string_view text, const CultureInfo& culture = CurrentCulture());

} // namespace Platform
