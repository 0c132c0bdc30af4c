/*
 * Chooses the About dialog's pictures from two inputs, high contrast and the dark theme. Create
 * builds the model, hooks the change signal and makes the first choice; a later change runs the
 * same choice again through the notifying properties.
 */
#include "Norvik.AmporaClient/ViewModel/AboutDialogViewModel.h"

#include "Norvik.AmporaClient/Helpers/HighContrastFollower.h"
#include "Norvik.AmporaClient/Helpers/ThemeConstants.h"
#include "Norvik.AmporaClient/Helpers/ThemeResources.h"

namespace Norvik::AmporaClient::ViewModel {

namespace {

constexpr const char* LightBattery = "/Image/LightVersionBattery.png";
constexpr const char* DarkBattery = "/Image/DarkVersionBattery.png";
constexpr const char* LightShadow = "/Image/batteryBottomShadow.png";
constexpr const char* DarkShadow = "/Image/batteryBottomShadowDarkVersion.png";
constexpr const char* CloseDark = "/Image/Close.png";
constexpr const char* CloseWhite = "/Image/Close_White.png";

} // namespace

std::shared_ptr<AboutDialogViewModel> AboutDialogViewModel::Create()
{
    // The shared owner must exist before the hook is made: weak_from_this yields an empty pointer
    // inside a constructor. The settings object comes next, since the first load reads it.
    std::shared_ptr<AboutDialogViewModel> model(new AboutDialogViewModel());
    model->GenerateAccessibilitySettings();
    model->LoadHighContrastSettings();
    return model;
}

AboutDialogViewModel::~AboutDialogViewModel() { highContrastChanged_.Reset(); }

void AboutDialogViewModel::GenerateAccessibilitySettings()
{
    _accessibilitySettings = std::make_unique<Platform::Xaml::AccessibilitySettings>();
    highContrastChanged_ =
        Helpers::FollowHighContrast(*_accessibilitySettings, weak_from_this(),
                                    &AboutDialogViewModel::AccessibilitySettings_HighContrastChanged);
}

void AboutDialogViewModel::AccessibilitySettings_HighContrastChanged() { LoadHighContrastSettings(); }

void AboutDialogViewModel::LoadHighContrastSettings()
{
    const bool lightOnDark = _accessibilitySettings && _accessibilitySettings->HighContrast() &&
                             _accessibilitySettings->HighContrastScheme() != Helpers::ThemeConstants::HighContrastWhite;
    // The dark theme, tested last, overrides the contrast choice. A dark scheme alone gives
    // DarkBattery, DarkShadow and CloseWhite; with the dark theme as well, the result is
    // LightBattery, LightShadow and CloseWhite.
    BatteryImagePath(lightOnDark ? DarkBattery : LightBattery);
    BatteryBottomShadowPath(lightOnDark ? DarkShadow : LightShadow);
    CloseIconPath(lightOnDark ? CloseWhite : CloseDark);
    if (Helpers::IsDarkTheme()) {
        BatteryImagePath(LightBattery);
        BatteryBottomShadowPath(LightShadow);
        CloseIconPath(CloseWhite);
    }
}

} // namespace Norvik::AmporaClient::ViewModel
