// The maker's own monitors whose DDC/CI the display service drives.
#pragma once

#include <array>
#include <string_view>

namespace Lumira::Dravik {

// Monitor ids: "NRV" and the product code in upper-case hex.
inline constexpr std::array<std::string_view, 4> ServiceModels = {"NRV2701", "NRV2702", "NRV3201", "NRV3401"};

// Compared without regard to case.
bool IsServiceModel(std::string_view monitorId);

} // namespace Lumira::Dravik
