// The firmware's battery health manager values: which text each charge mode
// writes in each of the three wordings the firmware may use (the option set,
// 1 to 3), and which texts read back as that mode. Comparisons are exact.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Norvik::AmporaClientLibrary::ViewModel {

enum class HealthManagerMode { LetNorvikManage, Maximize, Minimize };

// The text of the mode in option set 1, 2 or 3; none for another set.
std::optional<std::string> HealthManagerValue(HealthManagerMode mode, std::int32_t biosType);
// Whether a firmware value reads as the mode.
bool IsHealthManagerValue(HealthManagerMode mode, std::string_view value);
// The first of the firmware's possible values that reads as the mode.
std::optional<std::string> PossibleHealthManagerValue(HealthManagerMode mode,
                                                      const std::vector<std::string>& possibleValues);

} // namespace Norvik::AmporaClientLibrary::ViewModel
