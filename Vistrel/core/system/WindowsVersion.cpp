/*
 * Fixes the major version at 6, so callers pass only the minor.
 */
#include "Vistrel/core/system/WindowsVersion.h"

#include "Platform/modules/OsVersion.h"

namespace Lumira {

bool IsWindowsVersionOrGreater(WORD minor) { return Platform::IsWindowsVersionOrGreater(6, minor, 0); }

} // namespace Lumira
