// Resource keys of the brushes that code looks up itself (the same key gives
// the current theme's brush from the application's resources), and the name
// of the white high-contrast scheme, which is no key.
#pragma once

#include <string_view>

namespace Norvik::AmporaClient::Helpers {

struct ThemeConstants {
    static constexpr std::string_view HighContrastWhite = "High Contrast White";
    static constexpr std::string_view BCMPointerEnteredThemeResource = "BCM_PointerEnteredFill";
    static constexpr std::string_view BCMPointerExitedThemeResource = "BCM_PointerExitedFill";
    static constexpr std::string_view SCModeStackPanelBackgroundOff = "SC_ModeStackPanelBackgroundOff";
    static constexpr std::string_view SCModeStackPanelBackgroundOn = "SC_ModeStackPanelBackgroundOn";
    static constexpr std::string_view SCTextColor = "SC_TextColor";
    static constexpr std::string_view SCDisabledTextColor = "SC_DisabledTextColor";
    static constexpr std::string_view SCSelectedTextColor = "SC_SelectedTextColor";
    static constexpr std::string_view SCNoticeBackgroundBrush = "SC_NoticeBackgroundBrush";
    static constexpr std::string_view SCNoticeBackgroundBrushBatterySaver = "SC_NoticeBackgroundBrushBatterySaver";
    static constexpr std::string_view SCNoticeForeground = "SC_NoticeForeground";
    static constexpr std::string_view SCWarningMessageColor = "SC_WarningMessageColor";

    // Every brush key above, for the check that each theme carries them all.
    static constexpr std::string_view BrushKeys[] = {
        BCMPointerEnteredThemeResource, BCMPointerExitedThemeResource, SCModeStackPanelBackgroundOff,
        SCModeStackPanelBackgroundOn,   SCTextColor,                   SCDisabledTextColor,
        SCSelectedTextColor,            SCNoticeBackgroundBrush,       SCNoticeBackgroundBrushBatterySaver,
        SCNoticeForeground,             SCWarningMessageColor,
    };
};

} // namespace Norvik::AmporaClient::Helpers
