// The error dialog's two bound brushes; black and white under high contrast.
// Every set notifies the property's name.
#pragma once

#include "Platform/xaml/Color.h"
#include "Platform/xaml/ObservableObject.h"

#include <string>

namespace NorvikPrivacyConsentUI {

class ErrorDialogViewModel : public Platform::Xaml::ObservableObject {
public:
    ErrorDialogViewModel(Platform::Xaml::SolidColorBrush dialogBackgroundColor,
                         Platform::Xaml::SolidColorBrush dialogBorderBrush);

    const Platform::Xaml::SolidColorBrush& ErrorDialogBackground() const { return background_; }
    const Platform::Xaml::SolidColorBrush& ErrorDialogBorderBrush() const { return border_; }
    void ErrorDialogBackground(Platform::Xaml::SolidColorBrush brush);
    void ErrorDialogBorderBrush(Platform::Xaml::SolidColorBrush brush);

private:
    Platform::Xaml::SolidColorBrush background_{Platform::Xaml::Colors::White};
    Platform::Xaml::SolidColorBrush border_{Platform::Xaml::Colors::White};
};

} // namespace NorvikPrivacyConsentUI
