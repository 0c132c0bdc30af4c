// Names the plug-ins agree on: data events, registry values, files, app-sync
// identities, a driver value and the registered window messages. Every user
// takes them from here.
#pragma once

#include <string_view>

namespace Lumira::GlobalNames {

// Data events of the displays plug-in (source 3); compared over the full
// length, case-sensitive.
inline constexpr std::string_view ConfigChangedEvent = "ConfigChanged";
inline constexpr std::string_view SettingChangedEvent = "SettingChanged";
// The product display's HDR state changed (an `HDREventArg`); matched as a prefix.
inline constexpr std::string_view HdrEvent = "display.hdr";
// Raised by every periodic poll of the plug-ins.
inline constexpr std::string_view PollingEvent = "polling_evt";
// The night-mode schedule (source 2).
inline constexpr std::string_view NightScheduleOnEvent = "night_schedule_on";
inline constexpr std::string_view NightScheduleOffEvent = "night_schedule_off";
inline constexpr std::string_view NightScheduleEnabledEvent = "nightmode_schedule_enabled";

// String values under the application's key in the current user's hive.
inline constexpr std::string_view EnableAppSyncValue = "enable_appsync";
inline constexpr std::string_view ApplicationSyncValue = "ApplicationSync";
inline constexpr std::string_view ApplicationPollingValue = "ApplicationPolling";
// Under a sub-key named by the display's identifier.
inline constexpr std::string_view PivotEnabledValue = "PivotEnabled";
inline constexpr std::string_view LockEnabledValue = "LockEnabled";

// End of the name of an application's action file: folder, key, "_", this name.
inline constexpr std::string_view AppSyncActionFile = "appsyncAction.cfg";
// The page cookie store, in the user's roaming data folder.
inline constexpr std::string_view GlobalCookiesFile = "global_cookies.xml";

// The identity that stands for the Windows shell in the app-sync settings.
inline constexpr std::string_view ShellAppPath = "($WinDir)\\explorer.exe";
inline constexpr std::string_view ShellAppName = "($*)";
// The display key that stands for all displays.
inline constexpr std::string_view AllDisplaysKey = "AppSync All Display";

// DWORD value under the video adapters' keys of the machine hive.
inline constexpr std::string_view DisplayFeatureControlValue = "DisplayFeatureControl";

// Window messages registered by name; the main window accepts them also from
// processes of lower integrity.
inline constexpr std::string_view HotkeyMessage = "VRTNHotkey";
inline constexpr std::string_view ColorSpaceMessage = "TintaraColorSpace";
inline constexpr std::string_view SetColorSpaceMessage = "SetTintaraColorSpace";

} // namespace Lumira::GlobalNames
