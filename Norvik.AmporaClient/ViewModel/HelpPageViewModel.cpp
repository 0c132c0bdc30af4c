/*
 * Prepares the help page's icon and border between raising and withdrawing the loading dialog.
 * Later contrast changes run the load step alone, without the dialog.
 */
#include "Norvik.AmporaClient/ViewModel/HelpPageViewModel.h"

#include "Norvik.AmporaClient/Helpers/HighContrastFollower.h"
#include "Norvik.AmporaClient/Helpers/ThemeResources.h"
#include "Norvik.AmporaClient/ViewModel/CommonViewModel.h"

namespace Norvik::AmporaClient::ViewModel {

std::shared_ptr<HelpPageViewModel> HelpPageViewModel::Create()
{
    std::shared_ptr<HelpPageViewModel> model(new HelpPageViewModel());
    // The flag must be set before the signal is raised, because the dialog opened by it depends on
    // the flag.
    CommonViewModel::LoadingBarActivatedOnlyFirstTextVisible = true;
    CommonViewModel::LoadingBarActivated.Raise();
    // Needs the shared owner made above, as the hook takes weak_from_this; the load that follows
    // reads the settings object created here.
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
    const bool contrast = _accessibilitySettings && _accessibilitySettings->HighContrast();
    // There is no else branch, so switching contrast off leaves the border alone. On a dark page
    // the contrast flag also picks between two icon paths that differ only in the case of one
    // letter.
    if (contrast)
        GridBorderThickness(Platform::Xaml::Thickness::Uniform(2));
    // The light icon, named as the scheme's or the dark theme's, on a dark page only.
    if (!Helpers::DarkPages(_accessibilitySettings.get()))
        HelpIconPath("/Image/Help_Icon.png");
    else
        HelpIconPath(contrast ? "/Image/HelpIcon.png" : "/Image/helpIcon.png");
}

} // namespace Norvik::AmporaClient::ViewModel
