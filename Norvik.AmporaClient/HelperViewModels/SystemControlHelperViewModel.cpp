/*
 * Runs a page of four mode cards, of which one is meant to be on, together with its info tips and
 * commands. The cards_ table ties each mode to its flag, bound names, pictures and property
 * setters, so bindings, selection and styling loop over it. SetFlag and SetBackground post their
 * visible effect to the dispatcher, so the order of calls decides the final look. PressAsync
 * selects a card first, then asks for the mode, and goes back to the reported one if the answer
 * differs. Posted work holds the view model weakly, so Create shares it before Start.
 */
#include "Norvik.AmporaClient/HelperViewModels/SystemControlHelperViewModel.h"

#include "Norvik.AmporaClient/Helpers/ThemeConstants.h"
#include "Norvik.AmporaClient/Helpers/ThemeResources.h"
#include "Platform/async/CallerContext.h"
#include "Platform/async/FireAndForget.h"
#include "Platform/power/EnergySaver.h"
#include "Platform/xaml/Window.h"

#include <stdexcept>

namespace Norvik::AmporaClient::HelperViewModels {

namespace {

using Helpers::ThemeConstants;
using Platform::Xaml::Color;

constexpr Color DarkSlateGray{255, 0x2F, 0x4F, 0x4F};

} // namespace

SystemControlHelperViewModel::SystemControlHelperViewModel()
    : newcolsmart{Platform::Xaml::Colors::Black}, newcolsmarton{DarkSlateGray}, Textwht{Platform::Xaml::Colors::White}
{
    // Veyra, Cool, Quiet, Performance: the order the backgrounds are set in.
    cards_ = {
        {DeviceModes::Veyra, "6", "IsVeyraOn", "VeyraStackpanelBackground", "/Image/VeyraHumanoidLogoWhite.png",
         "/Image/VeyraHumanoidLogoBlack.png", "/Image/VeyraHumanoidLogoGray.png", &isVeyraOn_, {},
         &SystemControlHelperViewModel::VeyraImagePath, &SystemControlHelperViewModel::VeyraInfoIconImagePath,
         &SystemControlHelperViewModel::VeyraStringTextColor, &SystemControlHelperViewModel::VeyraTeachingTipOpen},
        {DeviceModes::Cool, "2", "IsCoolOn", "CoolStackpanelBackground", "/Image/Cool_white.png",
         "/Image/Cool_black.png", "/Image/CoolIconGray.png", &isCoolOn_, {},
         &SystemControlHelperViewModel::CoolImagePath, &SystemControlHelperViewModel::CoolInfoIconImagePath,
         &SystemControlHelperViewModel::CoolStringTextColor, &SystemControlHelperViewModel::CoolTeachingTipOpen},
        {DeviceModes::Quiet, "5", "IsQuietOn", "QuietStackpanelBackground", "/Image/QuietWhite.png",
         "/Image/Quiet_black.png", "/Image/Quiet_Grey.png", &isQuietOn_, {},
         &SystemControlHelperViewModel::QuietImagePath, &SystemControlHelperViewModel::QuietInfoIconImagePath,
         &SystemControlHelperViewModel::QuietStringTextColor, &SystemControlHelperViewModel::QuietTeachingTipOpen},
        {DeviceModes::Performance, "4", "IsPerformanceOn", "PerformanceStackpanelBackground",
         "/Image/PerformanceWhite.png", "/Image/Performance_black.png", "/Image/PerfromanceIconGray.png",
         &isPerformanceOn_, {}, &SystemControlHelperViewModel::PerformanceImagePath,
         &SystemControlHelperViewModel::PerformanceInfoIconImagePath,
         &SystemControlHelperViewModel::PerformanceStringTextColor,
         &SystemControlHelperViewModel::PerformanceTeachingTipOpen},
    };
    // The lambdas keep references to the elements of cards_, and each element points at a flag
    // member of this object. The elements must therefore stay where they are for as long as the
    // view model lives.
    for (Card& c : cards_) {
        const DeviceModes mode = c.mode;
        AddBindableProperty(
            c.flagName, [&c] { return Platform::Xaml::BoundValue{*c.flag}; },
            [this, mode](const Platform::Xaml::BoundValue& value) {
                // A bound value that isn't a bool leaves the flag alone, and the setter returns
                // false.
                const auto on = Platform::Xaml::FromBound<bool>(value);
                if (on)
                    SetFlag(mode, *on);
                return on.has_value();
            });
        AddBindableProperty(c.backgroundName, [&c] { return Platform::Xaml::BoundValue{c.background}; });
    }
    using Self = SystemControlHelperViewModel;
    const std::pair<const char*, Command (Self::*)()> commands[] = {
        {"PerformanceStatePressedCommand", &Self::PerformanceStatePressedCommand},
        {"QuietStatePressedCommand", &Self::QuietStatePressedCommand},
        {"CoolStatePressedCommand", &Self::CoolStatePressedCommand},
        {"VeyraStatePressedCommand", &Self::VeyraStatePressedCommand},
        {"PerformanceInfoIconPressedCommand", &Self::PerformanceInfoIconPressedCommand},
        {"QuietInfoIconPressedCommand", &Self::QuietInfoIconPressedCommand},
        {"CoolInfoIconPressedCommand", &Self::CoolInfoIconPressedCommand},
        {"VeyraInfoIconPressedCommand", &Self::VeyraInfoIconPressedCommand},
        {"OLEDChecked", &Self::OLEDChecked},
        {"OLEDUnchecked", &Self::OLEDUnchecked},
        {"OLEDInfoIconPressedCommand", &Self::OLEDInfoIconPressedCommand},
    };
    for (const auto& [name, read] : commands) {
        // The commands array is local to the constructor, so each reader takes its member pointer
        // by value. The command itself is fetched anew on each read.
        AddBindableProperty(name, [this, read = read] {
            return Platform::Xaml::BoundValue{std::static_pointer_cast<Platform::Xaml::ICommand>((this->*read)())};
        });
    }
    AddBindableProperty("OLEDPowerSaverMode", [this] { return Platform::Xaml::BoundValue{oledPowerSaverMode_}; });
    AddBindableProperty("IsInfoIconEnabled", [this] { return Platform::Xaml::BoundValue{isInfoIconEnabled_}; });
    AddBindableProperty("NoticeBackground", [this] { return Platform::Xaml::BoundValue{noticeBackground_}; });
}

std::shared_ptr<SystemControlHelperViewModel> SystemControlHelperViewModel::Create()
{
    std::shared_ptr<SystemControlHelperViewModel> model(new SystemControlHelperViewModel());
    model->Start();
    return model;
}

void SystemControlHelperViewModel::Start()
{
    // The library raises this on the system's worker: only a weak handle
    // crosses, and the reading happens on the UI thread.
    batterySaverChanged_ = AddBatterySaverStatusChanged([weak = weak_from_this()] {
        (void)Platform::Xaml::Window::Dispatcher()->Post([weak] {
            if (const auto self = weak.lock())
                self->OnEnergySaverStatusChanged();
        });
    });
    // Every card starts off; UpdateDeviceMode turns one on when its read has ended.
    IsVeyraOn(false);
    IsCoolOn(false);
    IsQuietOn(false);
    IsPerformanceOn(false);
    Platform::FireAndForget(UpdateDeviceMode(), "SystemControlHelperViewModel.UpdateDeviceMode");
    UpdateOLEDToggleStyle();
    OLEDInfoIconStyle();
    GenerateAccessibilitySettings();
    // Left to the dispatcher, so Create needn't wait for these two, and skipped if the view model
    // is gone by then.
    Post([](SystemControlHelperViewModel& self) {
        self.GetOled();
        self.LoadHighContrastSettings();
    });
}

SystemControlHelperViewModel::~SystemControlHelperViewModel()
{
    // Unhooked before the members go. Work still queued holds only weak handles and finds nothing
    // to run on.
    batterySaverChanged_.Reset();
    highContrastChanged_.Reset();
}

SystemControlHelperViewModel::Card& SystemControlHelperViewModel::card(DeviceModes mode)
{
    for (Card& c : cards_)
        if (c.mode == mode)
            return c;
    // Reached for a mode that has no card, so callers must pass one of the four in the table.
    throw std::invalid_argument("not a device mode of the page");
}

const SystemControlHelperViewModel::Card& SystemControlHelperViewModel::card(DeviceModes mode) const
{
    // Reuses the one search. The lookup changes nothing, and the result goes out as const again.
    return const_cast<SystemControlHelperViewModel*>(this)->card(mode);
}

void SystemControlHelperViewModel::Post(std::function<void(SystemControlHelperViewModel&)> work)
{
    (void)Platform::Xaml::Window::Dispatcher()->Post([weak = weak_from_this(), work = std::move(work)] {
        // The work runs on a live object or not at all. It receives the view model as a parameter
        // and must not capture this, which may dangle by the time the dispatcher gets to it.
        if (const auto self = weak.lock())
            work(*self);
    });
}

void SystemControlHelperViewModel::SetSettings(std::string_view key, std::string_view value)
{
    if (key.empty())
        return;
    appSettings.Insert(key, std::string(value));
}

// The flag changes at once while its notification and style follow later, so a check made right
// after the call, such as the one in PressAsync, already sees the new value.
void SystemControlHelperViewModel::SetFlag(DeviceModes mode, bool value)
{
    *card(mode).flag = value;
    // The style follows the flag's value when the posted work runs, so several
    // sets in a row all end in the latest.
    Post([mode](SystemControlHelperViewModel& self) {
        Card& c = self.card(mode);
        self.OnPropertyChanged(c.flagName);
        if (*c.flag)
            self.OnStyle(mode);
        else
            self.OffStyle(mode);
    });
}

void SystemControlHelperViewModel::SetBackground(DeviceModes mode, Brush brush)
{
    // Unlike in SetFlag, the value travels with the post. When several brushes are queued for one
    // card, the last one posted stays, which CardBackgrounds relies on.
    Post([mode, brush](SystemControlHelperViewModel& self) {
        Card& c = self.card(mode);
        c.background = brush;
        self.OnPropertyChanged(c.backgroundName);
    });
}

void SystemControlHelperViewModel::SelectCard(DeviceModes mode)
{
    // For Quiet this sets Quiet on, then Veyra, Cool and Performance off, and last repaints all
    // four backgrounds. The styles run later from the flags' final values.
    SetFlag(mode, true);
    for (const Card& c : cards_)
        if (c.mode != mode)
            SetFlag(c.mode, false);
    CardBackgrounds(mode);
}

void SystemControlHelperViewModel::CardBackgrounds(DeviceModes mode)
{
    for (const Card& c : cards_) {
        SetBackground(c.mode, Helpers::ThemeBrush(c.mode == mode ? ThemeConstants::SCModeStackPanelBackgroundOn
                                                         : ThemeConstants::SCModeStackPanelBackgroundOff));
    }
    // Laid over the theme brushes just posted, so it has to come second. With Cool chosen and the
    // constructor's colours, Cool ends in dark slate gray and the other three in black.
    if (Helpers::DarkThemeLooks(accessibilitySettings.get())) {
        for (const Card& c : cards_)
            SetBackground(c.mode, c.mode == mode ? newcolsmarton : newcolsmart);
    }
}

void SystemControlHelperViewModel::SelectMode(DeviceModes mode)
{
    switch (mode) {
    case DeviceModes::Cool: SetCoolModeOn(); break;
    case DeviceModes::Quiet: SetQuietModeOn(); break;
    case DeviceModes::Performance: SetPerformanceModeOn(); break;
    // Any value other than the three named ones is treated as Veyra.
    default: SetVeyraModeOn(); break;
    }
}

Platform::Task<void> SystemControlHelperViewModel::UpdateDeviceMode()
{
    // The coroutine runs detached, so it holds the view model itself; without this the object
    // could be gone when the read returns.
    const auto alive = shared_from_this();
    const Platform::CallerContext caller;
    const DeviceModes mode = co_await GetCurrentDeviceMode();
    co_await caller.Resume();
    // Flags only (the library reads any other value as Veyra); the card styles follow them.
    for (const Card& c : cards_)
        SetFlag(c.mode, c.mode == mode);
}

Platform::Task<void> SystemControlHelperViewModel::SetPreviousDeviceModeInCaseOfFailure()
{
    const auto alive = shared_from_this();
    const Platform::CallerContext caller;
    const DeviceModes mode = co_await GetCurrentDeviceMode();
    co_await caller.Resume();
    // Goes through the mode's own switch-on method, where UpdateDeviceMode sets only the flags.
    SelectMode(mode);
}

void SystemControlHelperViewModel::Press(DeviceModes mode)
{
    Platform::FireAndForget(PressAsync(mode), "SystemControlHelperViewModel.StatePressed");
}

Platform::Task<void> SystemControlHelperViewModel::PressAsync(DeviceModes mode)
{
    const auto alive = shared_from_this();
    const Platform::CallerContext caller;
    // Whatever fails here is dropped: the page keeps the state reached so far.
    try {
        currentEnerySaverStatus_ = static_cast<std::int32_t>(Platform::Power::GetEnergySaverStatus());
        IsEnergySaverModeOff(false);
        // With this status the press ends here: the disabled style is shown and no new mode is
        // requested.
        if (currentEnerySaverStatus_ == 2) {
            SetDisableStyle();
            co_return;
        }
        // The card is already on, so there is nothing to request. SelectCard sets the flag before
        // the request is awaited, so a second press on the same card in the meantime normally
        // stops here too.
        if (*card(mode).flag)
            co_return;
        // Selected before the answer arrives so that the page reacts at once; a different answer
        // is undone below.
        SelectCard(mode);
        const auto answer = co_await SetDeviceMode(mode);
        co_await caller.Resume();
        // If Quiet was pressed and the answer carries Cool, Quiet's flag and background are turned
        // off. The mode in force is then read again and selected, instead of being taken from the
        // answer.
        if (answer.second != mode) {
            SetFlag(mode, false);
            SetBackground(mode, Helpers::ThemeBrush(ThemeConstants::SCModeStackPanelBackgroundOff));
            co_await SetPreviousDeviceModeInCaseOfFailure();
        }
    } catch (...) {
    }
}

void SystemControlHelperViewModel::InfoPress(DeviceModes mode)
{
    const Card& c = card(mode);
    (this->*c.tipOpen)(true);
    // Restyles the card from its current flag once the tip is open. An off card gets OffStyle and
    // an on card OnStyle, except Cool, which goes through SetCoolModeOn. The style methods are
    // called directly here, not posted as in SetFlag.
    if (!*c.flag)
        OffStyle(mode);
    else if (mode == DeviceModes::Cool)
        SetCoolModeOn();
    else
        OnStyle(mode);
}

} // namespace Norvik::AmporaClient::HelperViewModels
