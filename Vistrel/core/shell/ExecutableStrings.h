// The executable's own string table: the texts of the window commands and
// the tray menu, which the language libraries translate under the same ids.
#pragma once

#include "Platform/core/WinTypes.h"

#include <map>
#include <string>

namespace Lumira {

const std::map<UINT, std::string>& ExecutableStrings();

} // namespace Lumira
