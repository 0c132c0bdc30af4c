// The error dialog's two bound brushes; black and white under high contrast.
#pragma once

#include "Platform/xaml/Color.h"
#include "Platform/xaml/TypedEvent.h"

#include <string>

namespace NorvikPrivacyConsentUI {

class ErrorDialogViewModel {
public:
    ErrorDialogViewModel(Platform::Xaml::SolidColorBrush dialogBackgroundColor,
                         Platform::Xaml::SolidColorBrush dialogBorderBrush);

    const Platform::Xaml::SolidColorBrush& ErrorDialogBackground() const { return background_; }
    const Platform::Xaml::SolidColorBrush& ErrorDialogBorderBrush() const { return border_; }
    void ErrorDialogBackground(Platform::Xaml::SolidColorBrush brush);
    void ErrorDialogBorderBrush(Platform::Xaml::SolidColorBrush brush);

    // Raised with the property's name on every set.
    Platform::Xaml::TypedEvent<const std::string&> PropertyChanged;

private:
    Platform::Xaml::SolidColorBrush background_{Platform::Xaml::Colors::White};
    Platform::Xaml::SolidColorBrush border_{Platform::Xaml::Colors::White};
};

} // namespace NorvikPrivacyConsentUI
