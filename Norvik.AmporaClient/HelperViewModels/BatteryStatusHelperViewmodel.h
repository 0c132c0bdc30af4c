// The battery status page's view model: the charge level text, the battery's
// details and the charge mode in force (read once the home page lets the
// readings start), the health of the last battery test with its texts,
// colours, warning and icon (in-process road only), and the picture and
// borders per theme and high contrast. The client library's base owns the
// readings.
//
// Made through Create on the window's UI thread; every bound property is set
// there. The battery-percentage event, the high-contrast hook and the wait
// for the start signal hold it weakly, and their hooks go with it.
//
// Failures: an error of the health step is dropped (what was set stays); any
// other error of the readings ends them, closes the loading notice and goes
// to the application's unhandled-error handler.
#pragma once

#include "Norvik.AmporaClientLibrary/ViewModel/BatteryStatusViewModel.h"
#include "Platform/xaml/AccessibilitySettings.h"
#include "Platform/xaml/Color.h"
#include "Platform/xaml/Thickness.h"

#include <memory>
#include <string>

namespace Norvik::AmporaClient::HelperViewModels {

class BatteryStatusHelperViewmodel : public AmporaClientLibrary::ViewModel::BatteryStatusViewModel,
                                     public std::enable_shared_from_this<BatteryStatusHelperViewmodel> {
public:
    using Brush = Platform::Xaml::SolidColorBrush;

    // Constructs and starts the readings.
    static std::shared_ptr<BatteryStatusHelperViewmodel> Create();
    ~BatteryStatusHelperViewmodel() override;

    NORVIK_NOTIFYING_PROPERTY(std::string, RemainingBatteryPercentageText)
    NORVIK_NOTIFYING_PROPERTY(std::string, BatteryMode)
    NORVIK_NOTIFYING_PROPERTY(std::string, BatteryHealthStatus)
    NORVIK_NOTIFYING_PROPERTY(Brush, BatteryHealthTextBrush)
    NORVIK_NOTIFYING_PROPERTY(Brush, BatteryHealthTextBackgroundBrush)
    NORVIK_NOTIFYING_PROPERTY(Brush, BatteryHealthBorderBrush)
    NORVIK_NOTIFYING_PROPERTY(Brush, BatteryHealthWarningMessageBackgroundBrush)
    NORVIK_NOTIFYING_PROPERTY(bool, IsWarningTextBoxVisible)
    NORVIK_NOTIFYING_PROPERTY(bool, BatteryReplacementWarning)
    NORVIK_NOTIFYING_PROPERTY(std::string, BatteryHealthWarningText)
    NORVIK_NOTIFYING_PROPERTY(std::string, ReplacementText)
    NORVIK_NOTIFYING_PROPERTY(std::string, BatteryHealthWarningIconPath)
    NORVIK_NOTIFYING_PROPERTY(std::string, MyBatteryImagePath)
    NORVIK_NOTIFYING_PROPERTY(Platform::Xaml::Thickness, GridBorderThickness)
    NORVIK_NOTIFYING_PROPERTY(Platform::Xaml::Thickness, WarningGridBorderThickness)

    // Waits for the start signal, then the details, the mode and (in process) the health.
    Platform::Task<void> GetBatteryDetails();
    void FillBatteryDetails(const AmporaClientLibrary::Model::BatteryDetails& details);
    void SetBatteryMode();
    void GetBatteryHealthStatus();
    void SetWarningMessageAndBatteryHealthTextSettingsInHighContrast();
    void LoadHighContrastSettings();
    void GenerateAccessibilitySettings();
    void BatteryStatusViewModel_BatteryPercentageChanged();

private:
    BatteryStatusHelperViewmodel() = default;
    void Start();
    bool HighContrastOn() const;
    void ApplyHealthCategory(std::int32_t category);

    std::unique_ptr<Platform::Xaml::AccessibilitySettings> accessibilitySettings_;
    // Last: removed first, before what their handlers reach.
    Platform::EventToken highContrastChanged_;
    Platform::EventToken percentageChanged_;
};

} // namespace Norvik::AmporaClient::HelperViewModels
