// The About dialog's view model: the battery picture, its shadow and the close
// icon, which follow the theme and high contrast while the dialog is open.
// Made on the UI thread; its high-contrast hook goes with it.
#pragma once

#include "Platform/xaml/AccessibilitySettings.h"
#include "Platform/xaml/ObservableObject.h"

#include <memory>
#include <string>

namespace Norvik::AmporaClient::ViewModel {

class AboutDialogViewModel : public Platform::Xaml::ObservableObject,
                             public std::enable_shared_from_this<AboutDialogViewModel> {
public:
    static std::shared_ptr<AboutDialogViewModel> Create();
    ~AboutDialogViewModel() override;

    NORVIK_NOTIFYING_PROPERTY(std::string, BatteryImagePath)
    NORVIK_NOTIFYING_PROPERTY(std::string, BatteryBottomShadowPath)
    NORVIK_NOTIFYING_PROPERTY(std::string, CloseIconPath)

    void LoadHighContrastSettings();
    void GenerateAccessibilitySettings();
    void AccessibilitySettings_HighContrastChanged();

private:
    AboutDialogViewModel() = default;

    std::unique_ptr<Platform::Xaml::AccessibilitySettings> _accessibilitySettings;
    // Last: removed first.
    Platform::EventToken highContrastChanged_;
};

} // namespace Norvik::AmporaClient::ViewModel
