/*
 * Chooses the pictures, text colours, borders and backgrounds from the high-contrast state, the
 * theme and each card's flag. LoadHighContrastSettings restyles the whole page and is hooked to
 * high-contrast changes, while the on and off styles handle one card when its flag changes. Later
 * steps overwrite earlier ones: basic looks first, then the dark theme's, then the posted
 * energy-saver look. The one settings object is made on first need, and until then high contrast
 * reads as off.
 */
#include "Norvik.AmporaClient/HelperViewModels/SystemControlHelperViewModel.h"

#include "Norvik.AmporaClient/Helpers/HighContrastFollower.h"
#include "Norvik.AmporaClient/Helpers/ThemeConstants.h"
#include "Norvik.AmporaClient/Helpers/ThemeResources.h"
#include "Platform/xaml/UISettings.h"

namespace Norvik::AmporaClient::HelperViewModels {

namespace {

using Helpers::ThemeConstants;
using Platform::Xaml::Color;
using Platform::Xaml::Thickness;

// Used for the disabled cards in the dark theme, DarkGray for text and Gray behind it. Despite the
// names DarkGray is the lighter one, 169 against 128 per channel.
constexpr Color DarkGray{255, 0xA9, 0xA9, 0xA9};
constexpr Color Gray{255, 0x80, 0x80, 0x80};

constexpr const char* InfoIconWhite = "/Image/SystemControlInfoIconWhite.png";
constexpr const char* InfoIconBlack = "/Image/SystemControlInfoIconBlack.png";
constexpr const char* InfoIconGray = "/Image/SystemControlInfoIconGray.png";
constexpr const char* HeaderBlack = "/Image/SystemControls_Black.png";
constexpr const char* HeaderWhite = "/Image/SystemControls_White.png";
constexpr const char* CloseBlack = "/Image/CloseButtonBlack.png";
constexpr const char* CloseWhite = "/Image/Close_White.png";

} // namespace

void SystemControlHelperViewModel::GenerateAccessibilitySettings()
{
    // One settings object and one hook per view model: the looks are the
    // same, and no hook outlives the view model.
    if (accessibilitySettings)
        return;
    accessibilitySettings = std::make_unique<Platform::Xaml::AccessibilitySettings>();
    // The hook is given a weak pointer, so the view model must already be owned by a shared_ptr
    // when this runs; in the constructor weak_from_this() would still be empty.
    highContrastChanged_ =
        Helpers::FollowHighContrast(*accessibilitySettings, weak_from_this(),
                                    &SystemControlHelperViewModel::LoadHighContrastSettings);
}

bool SystemControlHelperViewModel::HighContrastOn() const
{
    return accessibilitySettings && accessibilitySettings->HighContrast();
}

bool SystemControlHelperViewModel::HighContrastWhite() const
{
    // Tells the scheme only, not whether high contrast is on, so callers test HighContrastOn as
    // well.
    return accessibilitySettings && accessibilitySettings->HighContrastScheme() == ThemeConstants::HighContrastWhite;
}

// The order matters, as several steps set the same properties and the last one wins.
void SystemControlHelperViewModel::LoadHighContrastSettings()
{
    BackgroundofModes();
    if (HighContrastOn()) {
        RectangleFill(Brush{Platform::Xaml::UISettings().GetColorValue(Platform::Xaml::UIColorType::Background)});
        if (HighContrastWhite())
            NoHighContrastMode();
        else
            NonWhiteHighContrastMode();
        // Must follow the call above: NoHighContrastMode sets the border to 0, so under the white
        // scheme it goes 0, then 2.
        GridBorderThickness(Thickness::Uniform(2));
    } else {
        RectangleFill(Brush{Platform::Xaml::Colors::White});
        NoHighContrastMode();
    }
    // The steps above style the cards as if enabled. This posts the disabled look again if the
    // energy saver is on, or else a restore that selects the stored card anew.
    OnEnergySaverStatusChanged();
    // Comes after NoHighContrastMode to replace its border of 0 and its choice of images.
    if (Helpers::DarkThemeLooks(accessibilitySettings.get())) {
        GridBorderThickness(Thickness::Uniform(2));
        NonWhiteHighContrastMode();
    }
    SystemControlHeaderImagePath(OnPage(HeaderWhite, HeaderBlack));
    TeachingTipCloseButtonImagePath(OnPage(CloseWhite, CloseBlack));
    OLEDInfoIconImagePath(OnPage(InfoIconWhite, InfoIconBlack));
}

const char* SystemControlHelperViewModel::OnPage(const char* light, const char* dark) const
{
    return Helpers::DarkPages(accessibilitySettings.get()) ? light : dark;
}

void SystemControlHelperViewModel::CardLooks(const Card& c, bool white)
{
    (this->*c.image)(white ? c.whiteImage : c.blackImage);
    // The information icon stands below its card, on the page.
    (this->*c.infoIcon)(OnPage(InfoIconWhite, InfoIconBlack));
}

// A selected card gets the white image and the others the black one. Also used for the white
// high-contrast scheme.
void SystemControlHelperViewModel::NoHighContrastMode()
{
    GridBorderThickness(Thickness::Uniform(0));
    for (const Card& c : cards_) {
        CardLooks(c, *c.flag);
        (this->*c.textColor)(Helpers::ThemeBrush(*c.flag ? ThemeConstants::SCSelectedTextColor : ThemeConstants::SCTextColor));
    }
}

// The reverse of NoHighContrastMode for the images: black on the selected card, white on the
// others. The border is left to the caller.
void SystemControlHelperViewModel::NonWhiteHighContrastMode()
{
    for (const Card& c : cards_) {
        CardLooks(c, !*c.flag);
        (this->*c.textColor)(Helpers::ThemeBrush(*c.flag ? ThemeConstants::SCSelectedTextColor : ThemeConstants::SCTextColor));
    }
}

void SystemControlHelperViewModel::BackgroundofModes()
{
    // Only a card whose flag is on triggers a repaint; with none selected the backgrounds stay as
    // they are.
    for (const Card& c : cards_)
        if (*c.flag)
            CardBackgrounds(c.mode);
}

void SystemControlHelperViewModel::OnStyle(DeviceModes mode)
{
    const Card& c = card(mode);
    (this->*c.textColor)(Helpers::ThemeBrush(ThemeConstants::SCSelectedTextColor));
    // This is the number Restore compares with the cards. OffStyle writes no setting, so switching
    // a card off does not erase the last one shown.
    SetSettings(CurrentSelectedDeviceModeKey, c.number);
    // Needed before the line below, which would otherwise read high contrast as off on the first
    // call.
    GenerateAccessibilitySettings();
    CardLooks(c, !(HighContrastOn() && !HighContrastWhite()));
}

void SystemControlHelperViewModel::OffStyle(DeviceModes mode)
{
    const Card& c = card(mode);
    GenerateAccessibilitySettings();
    CardLooks(c, HighContrastOn() && !HighContrastWhite());
    (this->*c.textColor)(Helpers::ThemeBrush(ThemeConstants::SCTextColor));
    // The dark theme's looks replace what was just set: the image turns white and the text takes
    // Textwht instead of the theme's brush.
    if (Helpers::DarkThemeLooks(accessibilitySettings.get())) {
        CardLooks(c, true);
        (this->*c.textColor)(Textwht);
    }
}

void SystemControlHelperViewModel::OLEDInfoIconStyle()
{
    GenerateAccessibilitySettings();
    OLEDInfoIconImagePath(OnPage(InfoIconWhite, InfoIconBlack));
}

// Greys every card, selected or not, without changing its flag.
void SystemControlHelperViewModel::DisabledLook()
{
    GridBorderThickness(Thickness::Uniform(2));
    for (const Card& c : cards_) {
        (this->*c.textColor)(Helpers::ThemeBrush(ThemeConstants::SCDisabledTextColor));
        SetBackground(c.mode, Helpers::ThemeBrush(ThemeConstants::SCModeStackPanelBackgroundOff));
        (this->*c.image)(c.greyImage);
        (this->*c.infoIcon)(InfoIconGray);
    }
    // Overrides only the text and background set above; the grey images and icons serve both
    // themes.
    if (Helpers::DarkThemeLooks(accessibilitySettings.get())) {
        for (const Card& c : cards_)
            (this->*c.textColor)(Brush{DarkGray});
        for (const Card& c : cards_)
            SetBackground(c.mode, Brush{Gray});
    }
}

} // namespace Norvik::AmporaClient::HelperViewModels
