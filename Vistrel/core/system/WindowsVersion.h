// The Windows version test of the core.
#pragma once

#include "Platform/core/WinTypes.h"

namespace Lumira {

// Whether the running Windows is version 6.`minor` (service pack 0) or later;
// 1 tests for Windows 7 or later.
bool IsWindowsVersionOrGreater(WORD minor);

} // namespace Lumira
