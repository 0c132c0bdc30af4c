// The displays plug-in's records by display id.
#pragma once

#include "Vistrel/core/DisplayInfo.h"
#include "Vistrel/core/LockedMap.h"

#include <cstdint>

namespace Lumira {

using DisplayInfoMap = LockedMap<std::uint32_t, DisplayInfo>;

} // namespace Lumira
