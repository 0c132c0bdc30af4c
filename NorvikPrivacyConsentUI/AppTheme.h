// The host's theme parameter as records: a theme name, colour overrides, two
// texts and four question switches (absent or null switches count as true).
#pragma once

#include <optional>
#include <string>

namespace NorvikPrivacyConsentUI {

// Colours as six hexadecimal digits with or without "#"; empty: no override.
struct UIElements {
    std::string DialogBackgroundColor;
    std::string DialogBorderbrushColor;
    std::string TextColor;
    std::string RadiobuttonCircleBackgroundColor;
    std::string RadioButtonCircleFillColor;
    std::string HyperlinkColor;
    std::string ManagedWarningTextColor;
    std::string ButtonBackgroundColor;
    std::string ButtonTextColor;
};

struct AppTheme {
    std::optional<std::string> Theme;
    std::optional<::NorvikPrivacyConsentUI::UIElements> UIElements;
    std::string PreferenceText;
    std::string DoneButtonText;
    std::optional<bool> ShowSupportQuestion;
    std::optional<bool> ShowProductQuestion;
    std::optional<bool> ShowMarketingQuestion;
    std::optional<bool> ShowSendInformationOutsideCountryQuestion;
};

} // namespace NorvikPrivacyConsentUI
