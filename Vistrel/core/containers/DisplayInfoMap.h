// The displays plug-in's records by display id.
#pragma once

#include "Vistrel/core/containers/DisplayInfo.h"
#include "Vistrel/core/containers/LockedMap.h"

#include <cstdint>

namespace Lumira {

using DisplayInfoMap = LockedMap<std::uint32_t, DisplayInfo>;

} // namespace Lumira
