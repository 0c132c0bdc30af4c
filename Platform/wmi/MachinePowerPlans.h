// The simulated machine's power plans as "root\CIMV2\power" shows them when
// neither a test nor wmi.json gives the classes: one active plan,
// "Balanced", with its power-button and lid-close actions on mains (AC) and
// on battery (DC), each set to sleep (1).
#pragma once

#include "Platform/wmi/WmiValue.h"

#include <optional>
#include <string_view>
#include <vector>

namespace Platform {

inline constexpr std::string_view PowerNamespace = "root\\CIMV2\\power";
inline constexpr std::string_view PowerButtonSettingGuid = "7648efa3-dd9c-4e3e-b566-50f929386280";
inline constexpr std::string_view LidCloseSettingGuid = "5ca83367-6e45-459f-a27b-476b1d01c936";

// "Win32_PowerPlan" and "Win32_PowerSettingDataIndex"; nothing for other classes.
std::optional<std::vector<WmiRow>> MachinePowerPlanRows(std::string_view className);

} // namespace Platform
