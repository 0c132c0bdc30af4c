// String resources of the simulated modules, read as LoadStringW reads them.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstddef>
#include <optional>
#include <string>

namespace Platform {

// The string `id` of the module (nullptr: the executable), as UTF-16 cut to
// what a buffer of `bufferUnits` units holds with its terminating NUL
// (bufferUnits - 1 units; a surrogate pair is never split). nullopt when the
// module has no such string, for a handle that is not loaded, or for a buffer
// of fewer than 2 units.
[[nodiscard]] std::optional<std::u16string> LoadStringW(HMODULE module, UINT id, std::size_t bufferUnits);

} // namespace Platform
