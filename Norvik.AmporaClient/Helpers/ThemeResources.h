// The application's theme as code reads it: whether it asked for the dark
// theme, a brush of its resources by key (transparent when there is no
// application or no such brush, so a missing key never fails a page), and
// who colours the pages. Under high contrast the scheme does, in either theme
// (the pages' high-contrast dictionaries win over the theme's): white under
// "High Contrast White", dark under every other scheme. Only without it do
// the theme's own colours apply, so a picture chosen by the theme alone
// vanishes on a dark twin that the white scheme paints white.
#pragma once

#include "Norvik.AmporaClient/Helpers/ThemeConstants.h"
#include "Platform/xaml/AccessibilitySettings.h"
#include "Platform/xaml/Application.h"
#include "Platform/xaml/Color.h"

#include <string_view>

namespace Norvik::AmporaClient::Helpers {

inline bool IsDarkTheme()
{
    const auto* app = Platform::Xaml::Application::Current();
    return app && app->RequestedTheme() == Platform::Xaml::ApplicationTheme::Dark;
}

inline Platform::Xaml::SolidColorBrush ThemeBrush(std::string_view key)
{
    const auto* app = Platform::Xaml::Application::Current();
    const Platform::Xaml::SolidColorBrush none{Platform::Xaml::Colors::Transparent};
    return app ? app->Resources().TryBrush(key).value_or(none) : none;
}

// Whether the pages are dark, so a picture on them must be a light one. No
// settings object reads as high contrast off.
inline bool DarkPages(const Platform::Xaml::AccessibilitySettings* settings)
{
    if (settings && settings->HighContrast())
        return settings->HighContrastScheme() != ThemeConstants::HighContrastWhite;
    return IsDarkTheme();
}

// Whether the dark theme's own colours apply: in the dark theme without high contrast.
inline bool DarkThemeLooks(const Platform::Xaml::AccessibilitySettings* settings)
{
    return IsDarkTheme() && !(settings && settings->HighContrast());
}

} // namespace Norvik::AmporaClient::Helpers
