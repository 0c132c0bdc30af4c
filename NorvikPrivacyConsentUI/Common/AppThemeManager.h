// Turns the host's theme parameter into brushes, texts and question switches,
// with light or dark defaults. The parameter is read once, in the constructor;
// no getter lets a failure out (each logs and returns its default).
#pragma once

#include "NorvikPrivacyConsentUI/AppTheme.h"
#include "Platform/xaml/Color.h"

#include <optional>
#include <string>

namespace NorvikPrivacyConsentUI::Common {

class AppThemeManager {
public:
    explicit AppThemeManager(std::string param);

    // Reads the stored text: empty gives no theme; text that isn't a JSON
    // object of the right member types gives no theme and a log line.
    void SerializeJsonParamToAppTheme();

    Platform::Xaml::SolidColorBrush GetDialogBackgroundColor() const;
    Platform::Xaml::SolidColorBrush GetDialogBorderbrushColor() const;
    Platform::Xaml::SolidColorBrush GetTextColor() const;
    Platform::Xaml::SolidColorBrush GetRadiobuttonCircleBackgroundColor() const;
    Platform::Xaml::SolidColorBrush GetRadioButtonCircleFillColor() const;
    Platform::Xaml::SolidColorBrush GetHyperlinkColor() const;
    Platform::Xaml::SolidColorBrush GetManagedWarningTextColor() const;
    Platform::Xaml::SolidColorBrush GetButtonBackgroundColor() const;
    Platform::Xaml::SolidColorBrush GetButtonTextColor() const;

    std::string GetPreferenceText() const;
    std::string GetDoneButtonText() const;

    bool GetShowSupportQuestion() const;
    bool GetShowProductQuestion() const;
    bool GetShowMarketingQuestion() const;
    bool GetShowSendInformationOutsideCountryQuestion() const;

    const std::optional<AppTheme>& Theme() const { return mAppTheme; }

private:
    bool IsDark() const;
    Platform::Xaml::SolidColorBrush Pick(const char* getter, const char* light, const char* dark,
                                         std::string UIElements::*member) const;
    Platform::Xaml::SolidColorBrush Pick(const char* getter, Platform::Xaml::Color light, const char* dark,
                                         std::string UIElements::*member) const;

    std::string mParam;
    std::optional<AppTheme> mAppTheme;
};

} // namespace NorvikPrivacyConsentUI::Common
