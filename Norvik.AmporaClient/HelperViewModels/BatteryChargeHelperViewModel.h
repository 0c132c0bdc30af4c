// The charge manager page's view model: which charge mode of the firmware's
// battery health manager is in force (one option selected), the user's choice
// of another, the intelligent charge scheduler's switch, and the page's looks
// per theme and high contrast (option backgrounds, borders, logo, warning).
// Everything that reaches the firmware is the client library's base.
//
// Made through Create on the window's UI thread, where all its members run;
// the library's answers are awaited and the work resumes there. Commands,
// posted work and the high-contrast hook hold it weakly or go with it, so
// nothing reaches a destroyed view model.
//
// Failures: the library answers false or mode 5 for its own failures. After
// a maximize, minimize or let-Norvik choice that failed (the firmware did not
// take it, perhaps after the scheduler was switched off or peak shift
// cleared), the mode is read again and the page shows what the machine holds,
// and it is logged; a scheduler switch that did not switch shows it as it
// stayed and logs it. Any other error of the mode read or of let-Norvik
// reaches the application's unhandled-error handler; one of the schedule
// choice is dropped with its navigation. The loading notices close on every
// path.
#pragma once

#include "Norvik.AmporaClient/Helpers/DelegateCommand.h"
#include "Norvik.AmporaClient/Helpers/PageSignal.h"
#include "Norvik.AmporaClientLibrary/ViewModel/BatteryChargeViewModel.h"
#include "Platform/xaml/AccessibilitySettings.h"
#include "Platform/xaml/Color.h"
#include "Platform/xaml/PropertyValue.h"
#include "Platform/xaml/Thickness.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Norvik::AmporaClient::HelperViewModels {

class BatteryChargeHelperViewModel : public AmporaClientLibrary::ViewModel::BatteryChargeViewModel,
                                     public std::enable_shared_from_this<BatteryChargeHelperViewModel> {
public:
    using Brush = Platform::Xaml::SolidColorBrush;
    using Command = std::shared_ptr<Helpers::DelegateCommand>;

    // Raised (sender-less) when the user chose the own schedule: the home page opens the schedule page.
    static inline Helpers::PageSignal ChargeSchedulerSelected;

    // Constructs, reads the support checks and starts the mode read.
    static std::shared_ptr<BatteryChargeHelperViewModel> Create();
    ~BatteryChargeHelperViewModel() override;

    // --- Options (setters store, restyle the switch and notify) ---
    bool MaximizeMyBatteryHealthRadioButton() const { return maximize_; }
    void MaximizeMyBatteryHealthRadioButton(bool value);
    bool MinimizeMyBatteryHealthRadioButton() const { return minimize_; }
    void MinimizeMyBatteryHealthRadioButton(bool value);
    bool LetNorvikManageMyBatteryRadioButton() const { return letNorvik_; }
    // Also enables the switch.
    void LetNorvikManageMyBatteryRadioButton(bool value);
    bool SetYourBatteryRadioButton() const { return schedule_; }
    void SetYourBatteryRadioButton(bool value);

    // --- The intelligent charge scheduler's switch ---
    bool IntelligentChargeScheduler() const { return intelligentChargeScheduler_; }
    void IntelligentChargeScheduler(bool value);
    bool ICSToggleisEnabled() const { return icsToggleIsEnabled_; }
    // A style key of the application: "ICSToggleON", "ICSToggleOFF" or "ICSToggleDisabled".
    const std::string& ICSStyle() const { return icsStyle_; }
    void ICSStyle(std::string key);
    NORVIK_NOTIFYING_PROPERTY(std::string, ICSToggledState)
    NORVIK_NOTIFYING_PROPERTY(bool, IsICSSupported)
    NORVIK_NOTIFYING_PROPERTY(bool, IsIHSSupported)

    // --- Looks ---
    Platform::Xaml::Visibility MinimizeOptionVisibility() const { return minimizeVisibility_; }
    const Brush& MaxHealthGridBackground() const { return maxBackground_; }
    const Brush& MinHealthGridBackground() const { return minBackground_; }
    const Brush& LetNorvikGridBackground() const { return letNorvikBackground_; }
    const Brush& SetYourBatteryGridBackground() const { return scheduleBackground_; }
    const Platform::Xaml::Thickness& GridBorderThickness() const { return gridBorderThickness_; }
    const std::string& BatteryChargeManagerMainPagelogoPath() const { return logoPath_; }
    bool IsWarningTextBoxVisible() const { return warningVisible_; }
    // Also sets the high-contrast box to the opposite.
    void IsWarningTextBoxVisible(bool value);
    bool IsHighContrastWarningTextBoxVisible() const { return highContrastWarningVisible_; }
    NORVIK_NOTIFYING_PROPERTY(std::string, LearnMoreToolTipText)
    NORVIK_NOTIFYING_PROPERTY(std::string, LearnMoreToolTipContent)

    // --- Commands: a new enabled one on every read ---
    Command MaxHealthGridCommand() { return MakeCommand(&BatteryChargeHelperViewModel::MaxHealthGridPressedHelper); }
    Command MinHealthGridCommand() { return MakeCommand(&BatteryChargeHelperViewModel::MinHealthGridPressedHelper); }
    Command LetNorvikGridCommand() { return MakeCommand(&BatteryChargeHelperViewModel::LetNorvikGridPressedHelper); }
    Command SetYourBatteryGridCommand() { return MakeCommand(&BatteryChargeHelperViewModel::SetYourBatteryGridPressedHelper); }
    Command MaxHealthGridPointerEnteredCommand() { return MakeCommand(&BatteryChargeHelperViewModel::MaxHealthGridPointerEntered); }
    Command MinHealthGridPointerEnteredCommand() { return MakeCommand(&BatteryChargeHelperViewModel::MinHealthGridPointerEntered); }
    Command LetNorvikGridPointerEnteredCommand() { return MakeCommand(&BatteryChargeHelperViewModel::LetNorvikGridPointerEntered); }
    Command SetYourBatteryGridPointerEnteredCommand()
    {
        return MakeCommand(&BatteryChargeHelperViewModel::SetYourBatteryGridPointerEntered);
    }
    Command GridPointerExitedCommand() { return MakeCommand(&BatteryChargeHelperViewModel::GridPointerExited); }
    Command ICSChecked() { return MakeCommand(&BatteryChargeHelperViewModel::ICSToggledOn); }
    Command ICSUnchecked() { return MakeCommand(&BatteryChargeHelperViewModel::ICSToggledOff); }

    // --- The user's choices (each started, not awaited, by its command) ---
    void MaxHealthGridPressedHelper();
    void MinHealthGridPressedHelper();
    void LetNorvikGridPressedHelper();
    void SetYourBatteryGridPressedHelper();
    void ICSToggledOn();
    void ICSToggledOff();
    Platform::Task<void> HealthChoice(bool maximize);
    Platform::Task<void> LetNorvikChoice();
    Platform::Task<void> ScheduleChoice();
    Platform::Task<void> SwitchChoice(bool on);

    // --- Pointer feedback ---
    void MaxHealthGridPointerEntered();
    void MinHealthGridPointerEntered();
    void LetNorvikGridPointerEntered();
    void SetYourBatteryGridPointerEntered();
    void GridPointerExited();
    void GridPointerExitedHelper();

    // --- Steps ---
    Platform::Task<void> UpdateCurrentBatteryMode();
    void UpdateBatteryRadioButtonsFromBios();
    void UpdatePublicProperties();
    void UpdateICSStyle();
    void UpdateICSDisabledStyle();
    // An option's flag set, the scheduler switch's look updated, the change told.
    void SetOption(bool& option, bool value, std::string_view name);
    void LoadHighContrastSettings();
    // LoadHighContrastSettings, and the looks it stored told to the page.
    void AccessibilitySettings_HighContrastChanged();
    void GenerateLearnMoreText();
    void GenerateAccessibilitySettings();
    void OnChargeSchedulerSelcted();

private:
    BatteryChargeHelperViewModel();
    Platform::Task<void> Start();

    // Sets the flags of a mode the library read (0 to 4; any other sets none).
    void StoreMode(std::int32_t mode);
    // After `what` failed: reads the mode again, shows it and logs it.
    Platform::Task<void> ShowModeInForce(std::string what);

    template <class Handler>
    Command MakeCommand(Handler handler)
    {
        return std::make_shared<Helpers::DelegateCommand>(weak_from_this(), handler);
    }
    void PointerEntered(bool selected, Brush& background);
    void ExitedBackgrounds(bool notify);
    void StoreFlags(bool maximize, bool minimize, bool letNorvik, bool schedule);
    bool HighContrastOn() const;
    static void ShowLoading();
    static void HideLoading();

    bool maximize_ = false;
    bool minimize_ = false;
    bool letNorvik_ = false;
    bool schedule_ = false;
    bool intelligentChargeScheduler_ = false;
    bool icsToggleIsEnabled_ = false;
    std::string icsStyle_;
    Platform::Xaml::Visibility minimizeVisibility_ = Platform::Xaml::Visibility::Visible;
    Brush maxBackground_{}, minBackground_{}, letNorvikBackground_{}, scheduleBackground_{};
    Platform::Xaml::Thickness gridBorderThickness_{};
    std::string logoPath_;
    bool warningVisible_ = false;
    bool highContrastWarningVisible_ = false;
    std::unique_ptr<Platform::Xaml::AccessibilitySettings> accessibilitySettings_;
    // Last: removed first, before what its handler reaches.
    Platform::EventToken highContrastChanged_;
};

} // namespace Norvik::AmporaClient::HelperViewModels
