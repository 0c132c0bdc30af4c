// The system controls page's view model: the device-mode cards (the firmware's
// mode, a press that selects at once and falls back to the firmware's mode
// when the set is not confirmed, the last card shown kept under
// "CurrentSelectedDeviceMode"), the OLED power-saving switch with its check
// one second after switching on, the energy saver that disables and greys the
// cards, and the looks per theme and high contrast. Under high contrast the
// scheme colours the page and its cards in either theme; the dark theme's own
// card colours apply only without it. The pictures on the page itself (the
// header, the information icons below the cards, the tips' close buttons)
// are light on a dark page and dark on a light one.
//
// Files: SystemControlHelperViewModel.cpp (construction, modes),
// SystemControlHelperViewModelOled.cpp (OLED, energy saver, notice),
// SystemControlHelperViewModelStyles.cpp (looks).
//
// Made through Create, on the UI thread of the window's dispatcher, where all
// its members run. Work it posts there, the OLED check's timers and its
// subscriptions (energy saver, high contrast) hold it weakly or go with it:
// nothing reaches a destroyed view model.
#pragma once

#include "Norvik.AmporaClient/Helpers/DelegateCommand.h"
#include "Norvik.AmporaClientLibrary/ViewModel/SystemControlViewModel.h"
#include "Platform/async/DispatcherTimer.h"
#include "Platform/xaml/AccessibilitySettings.h"
#include "Platform/xaml/Color.h"
#include "Platform/xaml/Thickness.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Norvik::AmporaClient::HelperViewModels {

class SystemControlHelperViewModel : public AmporaClientLibrary::ViewModel::SystemControlViewModel,
                                     public std::enable_shared_from_this<SystemControlHelperViewModel> {
public:
    using Brush = Platform::Xaml::SolidColorBrush;
    using Command = std::shared_ptr<Helpers::DelegateCommand>;
    using DeviceModes = AmporaClientLibrary::ViewModel::DeviceModes;

    static constexpr std::string_view CurrentSelectedDeviceModeKey = "CurrentSelectedDeviceMode";
    static constexpr Platform::Milliseconds OledCheckDelay{1000};

    // Constructs and starts the mode read, the OLED read and the styling.
    static std::shared_ptr<SystemControlHelperViewModel> Create();
    ~SystemControlHelperViewModel() override;

    // --- Device modes ---
    bool IsVeyraOn() const { return isVeyraOn_; }
    bool IsCoolOn() const { return isCoolOn_; }
    bool IsQuietOn() const { return isQuietOn_; }
    bool IsPerformanceOn() const { return isPerformanceOn_; }
    // Store at once; the notice and the card's style follow on the dispatcher.
    void IsVeyraOn(bool value) { SetFlag(DeviceModes::Veyra, value); }
    void IsCoolOn(bool value) { SetFlag(DeviceModes::Cool, value); }
    void IsQuietOn(bool value) { SetFlag(DeviceModes::Quiet, value); }
    void IsPerformanceOn(bool value) { SetFlag(DeviceModes::Performance, value); }

    const Brush& VeyraStackpanelBackground() const { return card(DeviceModes::Veyra).background; }
    const Brush& CoolStackpanelBackground() const { return card(DeviceModes::Cool).background; }
    const Brush& QuietStackpanelBackground() const { return card(DeviceModes::Quiet).background; }
    const Brush& PerformanceStackpanelBackground() const { return card(DeviceModes::Performance).background; }

    NORVIK_NOTIFYING_PROPERTY(bool, VeyraTeachingTipOpen)
    NORVIK_NOTIFYING_PROPERTY(bool, CoolTeachingTipOpen)
    NORVIK_NOTIFYING_PROPERTY(bool, QuietTeachingTipOpen)
    NORVIK_NOTIFYING_PROPERTY(bool, PerformanceTeachingTipOpen)
    NORVIK_NOTIFYING_PROPERTY(bool, OLEDTeachingTipOpen)

    // A new enabled command on every read; the parameter is ignored.
    Command PerformanceStatePressedCommand() { return MakeCommand(&SystemControlHelperViewModel::PerformanceStatePressed); }
    Command QuietStatePressedCommand() { return MakeCommand(&SystemControlHelperViewModel::QuietStatePressed); }
    Command CoolStatePressedCommand() { return MakeCommand(&SystemControlHelperViewModel::CoolStatePressed); }
    Command VeyraStatePressedCommand() { return MakeCommand(&SystemControlHelperViewModel::VeyraStatePressed); }
    Command PerformanceInfoIconPressedCommand() { return MakeCommand(&SystemControlHelperViewModel::PerformanceInfoIconPressed); }
    Command QuietInfoIconPressedCommand() { return MakeCommand(&SystemControlHelperViewModel::QuietInfoIconPressed); }
    Command CoolInfoIconPressedCommand() { return MakeCommand(&SystemControlHelperViewModel::CoolInfoIconPressed); }
    Command VeyraInfoIconPressedCommand() { return MakeCommand(&SystemControlHelperViewModel::VeyraInfoIconPressed); }
    Command OLEDChecked() { return MakeCommand(&SystemControlHelperViewModel::OLEDPowerSaverToggledOn); }
    Command OLEDUnchecked() { return MakeCommand(&SystemControlHelperViewModel::OLEDPowerSaverToggledOff); }
    Command OLEDInfoIconPressedCommand() { return MakeCommand(&SystemControlHelperViewModel::OLEDInfoIconPressed); }

    Platform::Task<void> UpdateDeviceMode();
    void PerformanceStatePressed() { Press(DeviceModes::Performance); }
    void QuietStatePressed() { Press(DeviceModes::Quiet); }
    void CoolStatePressed() { Press(DeviceModes::Cool); }
    void VeyraStatePressed() { Press(DeviceModes::Veyra); }
    // Select a card on the page only.
    void SetPerformanceModeOn() { SelectCard(DeviceModes::Performance); }
    void SetQuietModeOn() { SelectCard(DeviceModes::Quiet); }
    void SetCoolModeOn() { SelectCard(DeviceModes::Cool); }
    void SetVeyraModeOn() { SelectCard(DeviceModes::Veyra); }
    Platform::Task<void> SetPreviousDeviceModeInCaseOfFailure();
    void PerformanceInfoIconPressed() { InfoPress(DeviceModes::Performance); }
    void QuietInfoIconPressed() { InfoPress(DeviceModes::Quiet); }
    void CoolInfoIconPressed() { InfoPress(DeviceModes::Cool); }
    void VeyraInfoIconPressed() { InfoPress(DeviceModes::Veyra); }

    // The local setting's text, "False" when none is stored (the common view
    // model's reading; named apart so the base's is not hidden).
    std::string GetSettings(std::string_view key) const { return CommonViewModel::GetSettings(key); }
    void SetSettings(std::string_view key, std::string_view value);

    // --- OLED power saving and energy saver ---
    NORVIK_NOTIFYING_PROPERTY(bool, OledVisibility)
    bool OLEDPowerSaverMode() const { return oledPowerSaverMode_; }
    // Stores, restyles the switch, then notifies.
    void OLEDPowerSaverMode(bool on);
    // The switch's style key: "ICSToggleON" or "ICSToggleOFF".
    NORVIK_NOTIFYING_PROPERTY(std::string, OLEDToggleStyle)
    NORVIK_NOTIFYING_PROPERTY(std::string, OLEDPowerModeToggledState)

    // The platform's energy-saver status as last read: 0 disabled, 1 off, 2 on.
    std::int32_t currentEnerySaverStatus() const { return currentEnerySaverStatus_; }
    NORVIK_NOTIFYING_PROPERTY(bool, IsEnergySaverModeOff)
    NORVIK_NOTIFYING_PROPERTY(bool, IsButtonsEnabled)
    bool IsInfoIconEnabled() const { return isInfoIconEnabled_; }
    // Posted: stored and notified on the dispatcher.
    void IsInfoIconEnabled(bool value);
    NORVIK_NOTIFYING_PROPERTY(std::string, NoticeText)
    NORVIK_NOTIFYING_PROPERTY(std::string, NoticeIcon)
    const Brush& NoticeBackground() const { return noticeBackground_; }
    // Posted: stored and notified on the dispatcher.
    void NoticeBackground(Brush brush);
    NORVIK_NOTIFYING_PROPERTY(Brush, NoticeForeground)
    // "Application" normally, "None" while the energy saver is on.
    NORVIK_NOTIFYING_PROPERTY(std::string, NoticeHighContrastAdjustment)
    NORVIK_NOTIFYING_PROPERTY(std::string, SystemControlWarningMessageIconPath)

    void GetOled();
    void UpdateOLEDToggleStyle();
    void OLEDPowerSaverToggledOn();
    void OLEDPowerSaverToggledOff();
    // The check after switching on; stops its timer on every path.
    void OnOLEDTurnOn(Platform::DispatcherTimer& timer);
    void OLEDInfoIconPressed();
    // Reads the status; posts the disabled look or the restore.
    void OnEnergySaverStatusChanged();
    void SetDisableStyle();
    // How many OLED checks are still to run (tests).
    std::size_t PendingOledChecks() const { return oledTimers_.size(); }

    // --- Looks ---
    NORVIK_NOTIFYING_PROPERTY(std::string, SystemControlHeaderImagePath)
    NORVIK_NOTIFYING_PROPERTY(std::string, TeachingTipCloseButtonImagePath)
    NORVIK_NOTIFYING_PROPERTY(Platform::Xaml::Thickness, GridBorderThickness)
    NORVIK_NOTIFYING_PROPERTY(Brush, RectangleFill)
    NORVIK_NOTIFYING_PROPERTY(std::string, OLEDInfoIconImagePath)
    NORVIK_NOTIFYING_PROPERTY(std::string, VeyraImagePath)
    NORVIK_NOTIFYING_PROPERTY(std::string, VeyraInfoIconImagePath)
    NORVIK_NOTIFYING_PROPERTY(Brush, VeyraStringTextColor)
    NORVIK_NOTIFYING_PROPERTY(std::string, CoolImagePath)
    NORVIK_NOTIFYING_PROPERTY(std::string, CoolInfoIconImagePath)
    NORVIK_NOTIFYING_PROPERTY(Brush, CoolStringTextColor)
    NORVIK_NOTIFYING_PROPERTY(std::string, QuietImagePath)
    NORVIK_NOTIFYING_PROPERTY(std::string, QuietInfoIconImagePath)
    NORVIK_NOTIFYING_PROPERTY(Brush, QuietStringTextColor)
    NORVIK_NOTIFYING_PROPERTY(std::string, PerformanceImagePath)
    NORVIK_NOTIFYING_PROPERTY(std::string, PerformanceInfoIconImagePath)
    NORVIK_NOTIFYING_PROPERTY(Brush, PerformanceStringTextColor)

    void GenerateAccessibilitySettings();
    void LoadHighContrastSettings();
    void BackgroundofModes();
    void SetVeyraOnStyle() { OnStyle(DeviceModes::Veyra); }
    void SetCoolOnStyle() { OnStyle(DeviceModes::Cool); }
    void SetQuietOnStyle() { OnStyle(DeviceModes::Quiet); }
    void SetPerformanceOnStyle() { OnStyle(DeviceModes::Performance); }
    void SetVeyraOffStyle() { OffStyle(DeviceModes::Veyra); }
    void SetCoolffStyle() { OffStyle(DeviceModes::Cool); }
    void SetQuietOffStyle() { OffStyle(DeviceModes::Quiet); }
    void SetPerformanceOffStyle() { OffStyle(DeviceModes::Performance); }
    void OLEDInfoIconStyle();

    // Brushes made once per view model.
    const Brush newcolsmart;
    const Brush newcolsmarton;
    const Brush Textwht;

private:
    SystemControlHelperViewModel();
    void Start();

    // What each of the four cards has: its number, names and state.
    struct Card {
        DeviceModes mode;
        const char* number;
        const char* flagName;
        const char* backgroundName;
        const char* whiteImage;
        const char* blackImage;
        const char* greyImage;
        bool* flag;
        Brush background;
        void (SystemControlHelperViewModel::*image)(std::string);
        void (SystemControlHelperViewModel::*infoIcon)(std::string);
        void (SystemControlHelperViewModel::*textColor)(Brush);
        void (SystemControlHelperViewModel::*tipOpen)(bool);
    };
    Card& card(DeviceModes mode);
    const Card& card(DeviceModes mode) const;

    template <class Handler>
    Command MakeCommand(Handler handler)
    {
        return std::make_shared<Helpers::DelegateCommand>(weak_from_this(), handler);
    }
    // Runs `work` on this view model on the window's dispatcher, if it still lives then.
    void Post(std::function<void(SystemControlHelperViewModel&)> work);

    void SetFlag(DeviceModes mode, bool value);
    void SetBackground(DeviceModes mode, Brush brush);
    void SelectCard(DeviceModes mode);
    // The select routine's backgrounds alone.
    void CardBackgrounds(DeviceModes mode);
    void SelectMode(DeviceModes mode);
    void Press(DeviceModes mode);
    Platform::Task<void> PressAsync(DeviceModes mode);
    void InfoPress(DeviceModes mode);
    void OnStyle(DeviceModes mode);
    void OffStyle(DeviceModes mode);
    // The card's image (white or black) and its information icon.
    void CardLooks(const Card& c, bool white);
    // A picture on the page itself: `light` on a dark page, else `dark`.
    const char* OnPage(const char* light, const char* dark) const;
    void NoHighContrastMode();
    void NonWhiteHighContrastMode();
    void DisabledLook();
    void Restore();
    bool HighContrastOn() const;
    bool HighContrastWhite() const;

    bool isVeyraOn_ = false;
    bool isCoolOn_ = false;
    bool isQuietOn_ = false;
    bool isPerformanceOn_ = false;
    std::vector<Card> cards_;
    bool oledPowerSaverMode_ = false;
    bool isInfoIconEnabled_ = false;
    Brush noticeBackground_{};
    std::atomic<std::int32_t> currentEnerySaverStatus_{0};
    std::unique_ptr<Platform::Xaml::AccessibilitySettings> accessibilitySettings;
    struct OledCheck {
        std::unique_ptr<Platform::DispatcherTimer> timer;
        // After the timer, so it goes first.
        Platform::EventToken tick;
    };
    // One timer per switching-on; each goes once its check ran.
    std::vector<OledCheck> oledTimers_;
    // Last: removed first, before what their handlers reach.
    Platform::EventToken highContrastChanged_;
    Platform::EventToken batterySaverChanged_;
};

} // namespace Norvik::AmporaClient::HelperViewModels
