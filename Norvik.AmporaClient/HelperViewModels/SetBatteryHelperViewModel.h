// The battery schedule page's view model: the client library's schedule
// editor with the page's additions, the threshold choices ("15 %" to "95 %"),
// the back button's picture and the grids' border for the theme and high
// contrast, the loading dialog around the first read, cancel (read the
// firmware again) and the three commands the buttons bind.
//
// Make it with Create: the first read starts once the view model is shared,
// and it and cancel keep the view model alive until they end. The commands
// hold it weakly; a high-contrast change, raised on the thread that made it,
// restyles on the UI thread while the view model lives. Under high contrast
// the scheme decides the back button's picture in either theme, as it decides
// the page's background: the dark one under "High Contrast White", the light
// one under every other scheme.
#pragma once

#include "Norvik.AmporaClientLibrary/ViewModel/SetBatteryScheduleViewModel.h"
#include "Platform/async/Task.h"
#include "Platform/xaml/AccessibilitySettings.h"
#include "Platform/xaml/ObservableVector.h"
#include "Platform/xaml/Thickness.h"

#include <memory>
#include <string>

namespace Norvik::AmporaClient::HelperViewModels {

class SetBatteryHelperViewModel : public AmporaClientLibrary::ViewModel::SetBatteryScheduleViewModel {
public:
    using Texts = Platform::Xaml::ObservableVector<std::string>;

    // Constructs, then starts UpdatePeakListAndBatteryThreshold.
    static std::shared_ptr<SetBatteryHelperViewModel> Create();
    ~SetBatteryHelperViewModel() override;

    NORVIK_NOTIFYING_PROPERTY(std::shared_ptr<Texts>, PercentageNumbersCollection)
    NORVIK_NOTIFYING_PROPERTY(std::string, BackButtonImagePath)
    NORVIK_NOTIFYING_PROPERTY(Platform::Xaml::Thickness, GridBorderThickness)

    // The loading dialog around the library's read of the schedule and threshold.
    Platform::Task<void> UpdatePeakListAndBatteryThreshold();
    // Reads the firmware's values again, without the loading dialog.
    Platform::Task<void> CancelPeakShiftChanges();

    void AddSliderValuesCollection();
    void GenerateAccessibilitySettings();
    void LoadHighContrastSettings();
    void AccessibilitySettings_HighContrastChanged();

    std::unique_ptr<Platform::Xaml::AccessibilitySettings> _accessibilitySettings;

private:
    SetBatteryHelperViewModel();
    std::shared_ptr<SetBatteryHelperViewModel> Self();
    void AddCommand(const char* name, void (*run)(SetBatteryHelperViewModel&));

    // After the settings object, so it goes first.
    Platform::EventToken highContrastChanged_;
};

} // namespace Norvik::AmporaClient::HelperViewModels
