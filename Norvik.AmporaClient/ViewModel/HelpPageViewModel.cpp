#include "Norvik.AmporaClient/ViewModel/HelpPageViewModel.h"

#include "Norvik.AmporaClient/Helpers/HighContrastFollower.h"
#include "Norvik.AmporaClient/Helpers/ThemeConstants.h"
#include "Norvik.AmporaClient/Helpers/ThemeResources.h"
#include "Norvik.AmporaClient/ViewModel/CommonViewModel.h"

namespace Norvik::AmporaClient::ViewModel {

std::shared_ptr<HelpPageViewModel> HelpPageViewModel::Create()
{
    std::shared_ptr<HelpPageViewModel> model(new HelpPageViewModel());
    CommonViewModel::LoadingBarActivatedOnlyFirstTextVisible = true;
    CommonViewModel::LoadingBarActivated.Raise();
    model->GenerateAccessibilitySettings();
    model->LoadHighContrastSettings();
    CommonViewModel::LoadingBarDeactivated.Raise();
    return model;
}

HelpPageViewModel::~HelpPageViewModel() { highContrastChanged_.Reset(); }

void HelpPageViewModel::GenerateAccessibilitySettings()
{
    _accessibilitySettings = std::make_unique<Platform::Xaml::AccessibilitySettings>();
    highContrastChanged_ =
        Helpers::FollowHighContrast(*_accessibilitySettings, weak_from_this(),
                                    &HelpPageViewModel::AccessibilitySettings_HighContrastChanged);
}

void HelpPageViewModel::AccessibilitySettings_HighContrastChanged() { LoadHighContrastSettings(); }

void HelpPageViewModel::LoadHighContrastSettings()
{
    if (_accessibilitySettings && _accessibilitySettings->HighContrast()) {
        GridBorderThickness(Platform::Xaml::Thickness::Uniform(2));
        HelpIconPath(_accessibilitySettings->HighContrastScheme() == Helpers::ThemeConstants::HighContrastWhite
                         ? "/Image/Help_Icon.png"
                         : "/Image/HelpIcon.png");
    } else {
        HelpIconPath("/Image/Help_Icon.png");
    }
    if (Helpers::IsDarkTheme())
        HelpIconPath("/Image/helpIcon.png");
}

} // namespace Norvik::AmporaClient::ViewModel
