// Windows language ids mapped to the codes of the language libraries and
// pages, the override codes and the three-letter product codes. A lookup
// takes the first exact id, else the first id of the same primary language
// (low 8 bits), else the table's default.
#pragma once

#include "Platform/core/WinTypes.h"

#include <string_view>

namespace Lumira {

std::string_view UiLanguageCode(WORD languageId);
std::string_view OverrideLanguageCode(WORD languageId);
std::string_view ProductLanguageCode(WORD languageId);

} // namespace Lumira
