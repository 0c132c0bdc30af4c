/*
 * Runs the OLED power-saving switch and turns the page between its normal and its energy-saver
 * look. A press of the switch asks for the change and shows the answer; switching on also starts a
 * timer whose tick reads the registry and may put the switch back to off. An energy-saver change
 * stores the status at once and posts either the disabled look or the restore. The restore
 * rebuilds the selection from the stored card number, so that setting, not the flags, decides
 * which card comes back.
 */
#include "Norvik.AmporaClient/HelperViewModels/SystemControlHelperViewModel.h"

#include "Norvik.AmporaClient/Helpers/ResourceHandler.h"
#include "Norvik.AmporaClient/Helpers/ThemeConstants.h"
#include "Norvik.AmporaClient/Helpers/ThemeResources.h"
#include "Platform/power/EnergySaver.h"
#include "Platform/registry/RegistryKey.h"
#include "Platform/xaml/Window.h"

#include <algorithm>
#include <optional>

namespace Norvik::AmporaClient::HelperViewModels {

namespace {

using Helpers::ResourceHandler;
using Helpers::ThemeConstants;

constexpr std::string_view OledKey = "SOFTWARE\\Norvik\\Norvik Ampora";
constexpr std::string_view OledValue = "OLED";
// The value is a flag: more than this is no flag text.
constexpr std::size_t MaxOledValueLength = 64;

// The value "OLED" as text; none when the key, the value or its text is missing.
std::optional<std::string> ReadOledRegistryText()
{
    const auto key = Platform::RegistryKey::Open(HKEY_LOCAL_MACHINE, OledKey);
    // A key that did not open gives no text, the same result as a missing value, so the caller has
    // one case to handle.
    auto text = key ? key->GetString(OledValue) : std::nullopt;
    // The limit is inclusive: a text of size 64 passes, one of 65 counts as no text.
    if (text && text->size() > MaxOledValueLength)
        return std::nullopt;
    return text;
}

} // namespace

void SystemControlHelperViewModel::OLEDPowerSaverMode(bool on)
{
    // The field is stored first because UpdateOLEDToggleStyle reads it to choose the style. There
    // is no check for an equal value, so a refused request still notifies and the page's switch
    // can fall back.
    oledPowerSaverMode_ = on;
    UpdateOLEDToggleStyle();
    OnPropertyChanged("OLEDPowerSaverMode");
}

void SystemControlHelperViewModel::IsInfoIconEnabled(bool value)
{
    Post([value](SystemControlHelperViewModel& self) {
        self.isInfoIconEnabled_ = value;
        self.OnPropertyChanged("IsInfoIconEnabled");
    });
}

void SystemControlHelperViewModel::NoticeBackground(Brush brush)
{
    // The brush is captured by value, since the caller's is gone when the work runs. Until then
    // NoticeBackground() still returns the old one.
    Post([brush](SystemControlHelperViewModel& self) {
        self.noticeBackground_ = brush;
        self.OnPropertyChanged("NoticeBackground");
    });
}

void SystemControlHelperViewModel::GetOled()
{
    // Without OLED support only the visibility changes; the switch's state and style are left as
    // they were.
    if (IsOledSupported()) {
        OledVisibility(true);
        OLEDPowerSaverMode(GetOledToggleStatus());
    } else {
        OledVisibility(false);
    }
}

void SystemControlHelperViewModel::UpdateOLEDToggleStyle()
{
    const auto& resources = ResourceHandler::Instance();
    if (oledPowerSaverMode_) {
        OLEDToggleStyle("ICSToggleON");
        OLEDPowerModeToggledState(resources.ResourceText("txtOn", "On"));
    } else {
        OLEDToggleStyle("ICSToggleOFF");
        OLEDPowerModeToggledState(resources.ResourceText("txtOff", "Off"));
    }
}

void SystemControlHelperViewModel::OLEDPowerSaverToggledOn()
{
    // A refused request puts the switch back to off.
    OLEDPowerSaverMode(OledToggleOn());
    // Every switching-on has its own check, whether or not it was accepted.
    auto timer = std::make_unique<Platform::DispatcherTimer>(Platform::Xaml::Window::Dispatcher());
    // The interval and the tick handler are both in place before Start.
    timer->Interval(OledCheckDelay);
    // Taken before the move below, which leaves `timer` empty. The timer itself stays at its
    // address when the vector grows, so the pointer also serves later to find its entry.
    auto* raw = timer.get();
    // The handler holds the view model weakly because the view model owns the timer; a strong hold
    // would keep both alive.
    oledTimers_.push_back({std::move(timer), raw->Tick.Add([weak = weak_from_this()](Platform::DispatcherTimer& t) {
                               if (const auto self = weak.lock())
                                   self->OnOLEDTurnOn(t);
                           })});
    (void)raw->Start();
}

void SystemControlHelperViewModel::OLEDPowerSaverToggledOff()
{
    // A refused request puts the switch back to on.
    OLEDPowerSaverMode(!OledToggleOff());
}

// Corrects the switch on the page if the registry says the saving is off. It only ever switches to
// off, so a check that runs after the user has already switched off does no harm.
void SystemControlHelperViewModel::OnOLEDTurnOn(Platform::DispatcherTimer& timer)
{
    // Stopped first, so an error of the check cannot leave it checking again.
    timer.Stop();
    try {
        // Only the exact text "0" counts. A missing, overlong or different text leaves the switch
        // as it is, since an empty optional never equals "0".
        if (ReadOledRegistryText() == "0")
            OLEDPowerSaverMode(false);
    } catch (...) {
    }
    // Not from inside its own tick: the timer goes on the next turn.
    Post([raw = &timer](SystemControlHelperViewModel& self) {
        // The pointer is only compared, not followed, so an entry that is already gone simply
        // matches nothing.
        std::erase_if(self.oledTimers_, [raw](const OledCheck& check) { return check.timer.get() == raw; });
    });
}

void SystemControlHelperViewModel::OLEDInfoIconPressed()
{
    OLEDTeachingTipOpen(true);
    OLEDInfoIconStyle();
}

void SystemControlHelperViewModel::OnEnergySaverStatusChanged()
{
    currentEnerySaverStatus_ = static_cast<std::int32_t>(Platform::Power::GetEnergySaverStatus());
    // Only 2 (on) disables the page; 0 and 1 both restore it. The choice is made here, from the
    // status just read, and not again when the posted work runs.
    if (currentEnerySaverStatus_ == 2)
        Post([](SystemControlHelperViewModel& self) { self.SetDisableStyle(); });
    else
        Post([](SystemControlHelperViewModel& self) { self.Restore(); });
}

// Also runs after a high-contrast change while the energy saver is not on, so it must be fit to
// run on a page that was never disabled.
void SystemControlHelperViewModel::Restore()
{
    const auto& resources = ResourceHandler::Instance();
    IsEnergySaverModeOff(false);
    NoticeIcon("/Image/NoticeIcon.png");
    NoticeBackground(Helpers::ThemeBrush(ThemeConstants::SCNoticeBackgroundBrush));
    NoticeHighContrastAdjustment("Application");
    NoticeForeground(Helpers::ThemeBrush(ThemeConstants::SCNoticeForeground));
    NoticeText("* " + resources.ResourceText("txtNoticeDesc"));
    SystemControlWarningMessageIconPath("/Image/SystemControlWarningMessageIconBlack.png");
    IsInfoIconEnabled(true);
    IsButtonsEnabled(true);
    // All four flags go off before the stored card is selected, so no earlier selection survives
    // beside it. With nothing stored the page stays without a selected card.
    IsVeyraOn(false);
    IsCoolOn(false);
    IsQuietOn(false);
    IsPerformanceOn(false);
    const std::string stored = GetSettings(CurrentSelectedDeviceModeKey);
    if (stored == "False")
        return;
    // A stored text that is no card's number selects nothing. SelectCard changes the page only.
    for (const Card& c : cards_)
        if (stored == c.number)
            SelectCard(c.mode);
}

// Leaves the card flags and the stored mode alone; Restore needs the latter to bring the selection
// back.
void SystemControlHelperViewModel::SetDisableStyle()
{
    const auto& resources = ResourceHandler::Instance();
    IsEnergySaverModeOff(true);
    IsButtonsEnabled(false);
    GridBorderThickness(Platform::Xaml::Thickness::Uniform(2));
    NoticeIcon("/Image/WarningIconOrange.png");
    NoticeBackground(Helpers::ThemeBrush(ThemeConstants::SCNoticeBackgroundBrushBatterySaver));
    NoticeHighContrastAdjustment("None");
    NoticeForeground(Helpers::ThemeBrush(ThemeConstants::SCWarningMessageColor));
    NoticeText("* " + resources.ResourceText("txtNoticeDescriptionWhenDisabled"));
    DisabledLook();
    // The cards' tips are closed because their information icons are disabled below, and an open
    // tip would stay over a greyed card. The OLED tip is not touched.
    VeyraTeachingTipOpen(false);
    CoolTeachingTipOpen(false);
    QuietTeachingTipOpen(false);
    PerformanceTeachingTipOpen(false);
    SystemControlWarningMessageIconPath("/Image/WarningIconOrange.png");
    IsInfoIconEnabled(false);
}

} // namespace Norvik::AmporaClient::HelperViewModels
