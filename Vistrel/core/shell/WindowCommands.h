// Commands of the hidden main window: the whole wParam of WM_COMMAND.
#pragma once

#include "Platform/core/WinTypes.h"

#include <optional>

namespace Lumira::WindowCommands {

inline constexpr WPARAM HdrBrightnessNotice = 1040;
inline constexpr WPARAM ModeBrightnessNotice = 1045;
inline constexpr WPARAM Exit = 3247;
inline constexpr WPARAM ExitToo = 3259;
inline constexpr WPARAM SupportPage = 3248;
inline constexpr WPARAM UpgradePage = 3249;
inline constexpr WPARAM About = 3250;
inline constexpr WPARAM Show = 3251;
inline constexpr WPARAM TrayShow = 14214;
inline constexpr WPARAM SwitchToHdmi = 3261;
inline constexpr WPARAM SwitchToPc = 3262;
inline constexpr WPARAM ToggleInput = 3263;
inline constexpr WPARAM Nothing = 3264;
inline constexpr WPARAM TrayNothing = 14213;
inline constexpr WPARAM Advanced = 3265;
inline constexpr WPARAM AdvancedShow = 3266;

// The input toggle reaches the plug-ins as this message under system event 5.
inline constexpr UINT ToggleInputMessage = 4031;

// The display mode (control code 0xDC) a command writes; nullopt for others.
std::optional<std::uint16_t> DisplayModeOf(WPARAM command);

} // namespace Lumira::WindowCommands
