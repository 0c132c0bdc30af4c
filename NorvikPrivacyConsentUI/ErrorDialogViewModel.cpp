/*
 * Chooses the error dialog's background and border brushes once, at construction: black with a
 * white border under high contrast, otherwise the two brushes passed in. If that choice throws,
 * both fall back to white.
 */
#include "NorvikPrivacyConsentUI/ErrorDialogViewModel.h"

#include "NorvikConsentManager/FailureDescription.h"
#include "NorvikConsentManager/Logger.h"
#include "Platform/xaml/AccessibilitySettings.h"

namespace NorvikPrivacyConsentUI {

using Platform::Xaml::Colors::Black;
using Platform::Xaml::Colors::White;
using Platform::Xaml::SolidColorBrush;

ErrorDialogViewModel::ErrorDialogViewModel(SolidColorBrush dialogBackgroundColor, SolidColorBrush dialogBorderBrush)
{
    try {
        Platform::Xaml::AccessibilitySettings accessibility;
        if (accessibility.HighContrast()) {
            ErrorDialogBackground(SolidColorBrush{Black});
            ErrorDialogBorderBrush(SolidColorBrush{White});
        } else {
            ErrorDialogBackground(dialogBackgroundColor);
            ErrorDialogBorderBrush(dialogBorderBrush);
        }
    } catch (...) {
        NorvikConsentManager::Logger::Instance().LogError(
            "Error in ErrorDialogViewModel() - " + NorvikConsentManager::FailureMessage(std::current_exception()));
        // The fields are assigned directly, so this fallback sends no notification that could
        // throw out of the handler.
        background_ = SolidColorBrush{White};
        border_ = SolidColorBrush{White};
    }
}

// The field is stored before the notification, so a listener that reads the property gets the new
// brush.
void ErrorDialogViewModel::ErrorDialogBackground(SolidColorBrush brush)
{
    background_ = brush;
    RaisePropertyChanged("ErrorDialogBackground");
}

void ErrorDialogViewModel::ErrorDialogBorderBrush(SolidColorBrush brush)
{
    border_ = brush;
    RaisePropertyChanged("ErrorDialogBorderBrush");
}

} // namespace NorvikPrivacyConsentUI
