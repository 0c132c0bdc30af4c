// Plug-in identifiers; the product fixes their values where it registers its
// plug-in builders. 2 is the DDC plug-in ("pl_ddc" in the debug texts).
#pragma once

#include <cstdint>

namespace Lumira {

using PluginID = std::uint32_t;

inline constexpr PluginID DdcPluginId = 2;
inline constexpr PluginID DisplaysManagerPluginId = 3;

} // namespace Lumira
