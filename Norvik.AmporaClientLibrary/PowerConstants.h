// The library's named texts: the setting names of the settings channel.
#pragma once

#include <string_view>

namespace Norvik::AmporaClientLibrary {

struct PowerConstants {
    static constexpr std::string_view Peakshiftcommand = "PowerControl.PeakShift";
    static constexpr std::string_view IntelligentSchedulerCommand = "PowerControl.IntelligentChargeScheduler";
    static constexpr std::string_view KOVAIHSCommand = "PowerControl.IntelligentHibernateTimes";
    static constexpr std::string_view CheckKOVAIHSCommand = "PowerControl.KOVAIHSSupport";
    static constexpr std::string_view Batteryswitchthreshold = "PowerControl.BatterySwitchThreshold";
    static constexpr std::string_view BatteryChargeControlcommand = "PowerControl.BatteryChargeControl";
    static constexpr std::string_view BatteryChargeControlKrelcommand = "F10Setting.BatteryChargeControl";
    static constexpr std::string_view DeviceModeCommand = "PowerControl.DeviceMode";
    static constexpr std::string_view BatteryInfocommand = "PowerControl.BatteryInfo";
    static constexpr std::string_view Batterychargecommand = "PowerControl.BatteryChargeInfo";
    static constexpr std::string_view BatteryChemistrycommand = "PowerControl.BatteryChemistry";
    static constexpr std::string_view SystemControlFeatureByteCommand = "PowerControl.SystemControlFeatureByte";
    static constexpr std::string_view SystemBoardIdCommand = "PowerControl.SystemBoardId";
    static constexpr std::string_view Batterycommand = "Battery.Info";
    static constexpr std::string_view BatteryInfocommandKREL = "Battery.Info";

    // The local setting the in-process dispatch writes with the device-mode read.
    static constexpr std::string_view SystemControlSupported = "SystemControl_Supported";
};

} // namespace Norvik::AmporaClientLibrary
