// The application's theme as code reads it: whether it asked for the dark
// theme, and a brush of its resources by key (transparent when there is no
// application or no such brush, so a missing key never fails a page).
#pragma once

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

} // namespace Norvik::AmporaClient::Helpers
