/*
 * Builds the default rows for the two power classes from fixed values, with no stored state.
 * MachinePowerPlanRows picks the class by name, and the setting rows carry the plan's id inside
 * their own InstanceID, which ties them to the plan.
 */
#include "Platform/wmi/MachinePowerPlans.h"

#include "Platform/core/Text.h"

#include <string>

namespace Platform {

namespace {

constexpr std::string_view BalancedPlan = "{381b4222-f694-41f0-9685-ff5bb260df2e}";

// The plan id has its braces already, while the setting id gets them here: "AC" and the lid GUID
// end in \AC\{5ca83367-6e45-459f-a27b-476b1d01c936}.
std::string SettingId(std::string_view power, std::string_view setting)
{
    return "Microsoft:PowerSettingDataIndex\\" + std::string(BalancedPlan) + "\\" + std::string(power) + "\\{" +
           std::string(setting) + "}";
}

WmiRow Setting(std::string_view power, std::string_view setting)
{
    return {{"InstanceID", SettingId(power, setting)}, {"SettingIndexValue", std::int32_t{1}}};
}

} // namespace

std::optional<std::vector<WmiRow>> MachinePowerPlanRows(std::string_view className)
{
    if (EqualsIgnoreCase(className, "Win32_PowerPlan")) {
        return std::vector<WmiRow>{{{"InstanceID", "Microsoft:PowerPlan\\" + std::string(BalancedPlan)},
                                    {"ElementName", std::string("Balanced")},
                                    {"IsActive", true}}};
    }
    if (EqualsIgnoreCase(className, "Win32_PowerSettingDataIndex")) {
        return std::vector<WmiRow>{Setting("AC", PowerButtonSettingGuid), Setting("DC", PowerButtonSettingGuid),
                                   Setting("AC", LidCloseSettingGuid), Setting("DC", LidCloseSettingGuid)};
    }
    // No value means a class not known here, which differs from a known class with no rows.
    return std::nullopt;
}

} // namespace Platform
