// String resources: the current resource module (the language library the
// shell loads) first, then the executable.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstddef>
#include <string>

namespace Lumira {

// At most this many characters of a resource text are read.
inline constexpr std::size_t ResourceStringLimit = 499;

// The module LoadResString reads first; null (the default) means none.
void SetResourceModule(HMODULE module);
HMODULE GetResourceModule();

// The text of string `id`, or an empty text when neither module has it.
std::string LoadResString(UINT id);

} // namespace Lumira
