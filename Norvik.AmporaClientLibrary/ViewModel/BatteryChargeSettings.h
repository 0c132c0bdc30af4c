// The local-settings keys the charge-mode view model shares with the
// background tasks, and the values it writes under them.
#pragma once

#include <string_view>

namespace Norvik::AmporaClientLibrary::ViewModel::ChargeSettingKeys {

inline constexpr std::string_view ICSSupported = "ICS_Supported";
inline constexpr std::string_view IHSSupported = "IHS_Supported";
inline constexpr std::string_view PeakShiftEnabled = "PeakShift_Enabled";
inline constexpr std::string_view ICSToggleStatus = "ICS_ToggleStatus";
inline constexpr std::string_view ICSChanged = "ICSChanged";
inline constexpr std::string_view DataCollectionDone = "DataCollectionDone";
inline constexpr std::string_view IsCommunicationOngoing = "IsCommunicationOngoing";
// The scheduled toast before a charging window.
inline constexpr std::string_view icsNotifBeforeStartTimeIdString = "ICSToast111";

} // namespace Norvik::AmporaClientLibrary::ViewModel::ChargeSettingKeys
