// The settings view's three bound brushes: text, radio circle and checked mark;
// every set notifies the property's name.
#pragma once

#include "Platform/xaml/Color.h"
#include "Platform/xaml/ObservableObject.h"

#include <string>

namespace NorvikPrivacyConsentUI {

class SettingsViewModel : public Platform::Xaml::ObservableObject {
public:
    SettingsViewModel(Platform::Xaml::SolidColorBrush textForeground, Platform::Xaml::SolidColorBrush fillColor,
                      Platform::Xaml::SolidColorBrush checkedFillColor);

    const Platform::Xaml::SolidColorBrush& TextForegroundBrush() const { return text_; }
    const Platform::Xaml::SolidColorBrush& FillColor() const { return fill_; }
    const Platform::Xaml::SolidColorBrush& CheckedFillColor() const { return checkedFill_; }
    void TextForegroundBrush(Platform::Xaml::SolidColorBrush brush);
    void FillColor(Platform::Xaml::SolidColorBrush brush);
    void CheckedFillColor(Platform::Xaml::SolidColorBrush brush);

    // The brush a markup binding path names; none for any other path.
    const Platform::Xaml::SolidColorBrush* ByPath(std::string_view path) const;

private:
    Platform::Xaml::SolidColorBrush text_{Platform::Xaml::Colors::Black};
    Platform::Xaml::SolidColorBrush fill_{Platform::Xaml::Colors::Black};
    Platform::Xaml::SolidColorBrush checkedFill_{Platform::Xaml::Colors::Black};
};

} // namespace NorvikPrivacyConsentUI
