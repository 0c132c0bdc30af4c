// The help page's view model: the help icon and the page border, which follow
// the theme and high contrast (the border stays 2 once high contrast was seen
// on, until the page is made anew). Made on the UI thread; its high-contrast
// hook goes with it.
#pragma once

#include "Platform/xaml/AccessibilitySettings.h"
#include "Platform/xaml/ObservableObject.h"
#include "Platform/xaml/Thickness.h"

#include <memory>
#include <string>

namespace Norvik::AmporaClient::ViewModel {

class HelpPageViewModel : public Platform::Xaml::ObservableObject,
                          public std::enable_shared_from_this<HelpPageViewModel> {
public:
    static std::shared_ptr<HelpPageViewModel> Create();
    ~HelpPageViewModel() override;

    NORVIK_NOTIFYING_PROPERTY(std::string, HelpIconPath)
    NORVIK_NOTIFYING_PROPERTY(Platform::Xaml::Thickness, GridBorderThickness)

    void LoadHighContrastSettings();
    void GenerateAccessibilitySettings();
    void AccessibilitySettings_HighContrastChanged();

private:
    HelpPageViewModel() = default;

    std::unique_ptr<Platform::Xaml::AccessibilitySettings> _accessibilitySettings;
    // Last: removed first.
    Platform::EventToken highContrastChanged_;
};

} // namespace Norvik::AmporaClient::ViewModel
