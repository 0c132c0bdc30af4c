/*
 * Keeps the settings view's brushes and announces changes to them. The constructor uses the same
 * setters as later callers, and ByPath looks a brush up by the very strings those setters raise,
 * so renaming a property means changing both places.
 */
#include "NorvikPrivacyConsentUI/SettingsViewModel.h"

#include "NorvikConsentManager/FailureDescription.h"
#include "NorvikConsentManager/Logger.h"
#include "NorvikPrivacyConsentUI/Common/Util.h"

namespace NorvikPrivacyConsentUI {

using Platform::Xaml::SolidColorBrush;

SettingsViewModel::SettingsViewModel(SolidColorBrush textForeground, SolidColorBrush fillColor,
                                     SolidColorBrush checkedFillColor)
{
    try {
        TextForegroundBrush(textForeground);
        FillColor(fillColor);
        CheckedFillColor(checkedFillColor);
    } catch (...) {
        // A failure is logged and not passed on, so the model still gets built, with black text
        // and a #0096d6 circle.
        NorvikConsentManager::Logger::Instance().LogError(
            "Error in SettingsViewModel() - " + NorvikConsentManager::FailureMessage(std::current_exception()));
        text_ = SolidColorBrush{Platform::Xaml::Colors::Black};
        fill_ = SolidColorBrush{Common::Util::ConvertColorFromHexString("#0096d6")};
    }
}

void SettingsViewModel::TextForegroundBrush(SolidColorBrush brush)
{
    // Stored before the notification, so a handler that reads the property back sees the new
    // brush.
    text_ = brush;
    RaisePropertyChanged("TextForegroundBrush");
}

void SettingsViewModel::FillColor(SolidColorBrush brush)
{
    fill_ = brush;
    RaisePropertyChanged("FillColor");
}

void SettingsViewModel::CheckedFillColor(SolidColorBrush brush)
{
    checkedFill_ = brush;
    RaisePropertyChanged("CheckedFillColor");
}

// Matches exactly, letter case included. The pointer leads into this model.
const SolidColorBrush* SettingsViewModel::ByPath(std::string_view path) const
{
    if (path == "TextForegroundBrush")
        return &text_;
    if (path == "FillColor")
        return &fill_;
    if (path == "CheckedFillColor")
        return &checkedFill_;
    return nullptr;
}

} // namespace NorvikPrivacyConsentUI
