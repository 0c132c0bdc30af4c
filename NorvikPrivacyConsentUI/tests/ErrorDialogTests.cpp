/*
 * Checks the error dialog's colours, styles, layout direction and closing, and the notifications
 * of its view model. The theme arrives as JSON in the second constructor argument, while high
 * contrast and language are global settings. Those must be set before the dialog is built, since
 * the tests inspect it straight after construction. Colours are checked both on the elements and
 * on the view model that supplies them.
 */
#include "NorvikConsentManager/tests/ConsentLog.h"
#include "NorvikPrivacyConsentUI/Common/Util.h"
#include "NorvikPrivacyConsentUI/ErrorDialog.xaml.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/ApplicationLanguages.h"
#include "Platform/winrt/ResourceLoader.h"
#include "Platform/xaml/AccessibilitySettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace NorvikPrivacyConsentUI {
namespace {

using Common::Util;
using NorvikConsentManager::Testing::ConsentLog;
using Platform::Xaml::Color;
using Platform::Xaml::SolidColorBrush;

// Lets the expectations name colours in hex and compare whole brushes.
SolidColorBrush Brush(const char* hex) { return SolidColorBrush{Util::ConvertColorFromHexString(hex)}; }

class ErrorDialogTest : public Platform::Testing::PlatformTest {
protected:
    ConsentLog log;
};

TEST_F(ErrorDialogTest, LightDefaultsShowBlackOnWhiteWithABlueButton)
{
    ErrorDialog dialog("It failed", "");
    EXPECT_EQ(dialog.Named("errorMsg")->Text(), "It failed");
    // Message and background are checked as a pair, since the dark theme below turns both round:
    // white on #313131.
    EXPECT_EQ(dialog.Named("errorMsg")->Foreground(), Brush("#000000"));
    EXPECT_EQ(dialog.Root()->Background(), Brush("#FFFFFF"));
    auto ok = dialog.Named("ok_button");
    EXPECT_EQ(ok->Content(), "OK");
    EXPECT_EQ(ok->Style(), "NorvikBrandingBlueButton");
    EXPECT_EQ(ok->Background(), Brush("#0096d6"));
    EXPECT_EQ(ok->Foreground(), Brush("#FFFFFF"));
    EXPECT_EQ(dialog.Root()->Style(), "ContentDialogStyle");
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(ErrorDialogTest, TheDarkThemeColoursBackgroundBorderAndMessage)
{
    ErrorDialog dialog("x", R"({"Theme":"dark"})");
    // In the dark theme background and border share #313131, so the border does not stand out; in
    // high contrast the two differ.
    EXPECT_EQ(dialog.ViewModel()->ErrorDialogBackground(), Brush("#313131"));
    EXPECT_EQ(dialog.ViewModel()->ErrorDialogBorderBrush(), Brush("#313131"));
    EXPECT_EQ(dialog.Named("errorMsg")->Foreground(), Brush("#FFFFFF"));
}

TEST_F(ErrorDialogTest, HighContrastUsesBlackAndWhiteAndKeepsTheMarkupsForeground)
{
    Platform::Xaml::SetHighContrastForTest(true);
    // The dark theme is asked for on purpose: high contrast must win, giving a black background
    // with a white border and not #313131 for both.
    ErrorDialog dialog("x", R"({"Theme":"dark"})");
    EXPECT_EQ(dialog.ViewModel()->ErrorDialogBackground().Color, Platform::Xaml::Colors::Black);
    EXPECT_EQ(dialog.ViewModel()->ErrorDialogBorderBrush().Color, Platform::Xaml::Colors::White);
    EXPECT_EQ(dialog.Named("ok_button")->Style(), "ButtonStyleForHighContrastMode");
    EXPECT_EQ(dialog.Named("errorMsg")->Foreground()->Color, Platform::Xaml::Colors::Black);
}

TEST_F(ErrorDialogTest, ARightToLeftLanguageLaysTheDialogOutRightToLeft)
{
    // Set before construction, as the direction is checked on the finished dialog without any
    // later update.
    Platform::WinRT::ApplicationLanguages::PrimaryLanguageOverride("he-IL");
    ErrorDialog dialog("x", "");
    EXPECT_EQ(dialog.Root()->FlowDirection(), Platform::Xaml::FlowDirection::RightToLeft);
}

TEST_F(ErrorDialogTest, TheButtonHidesTheDialogAndTheHostGoesOn)
{
    ErrorDialog dialog("x", "");
    auto shown = dialog.ShowAsync();
    // The click alone completes the task with None; no queued work has to run first.
    dialog.Named("ok_button")->UserClick();
    EXPECT_EQ(shown.get(), Platform::Xaml::ContentDialogResult::None);
}

TEST_F(ErrorDialogTest, EverySetOfTheViewModelNotifiesThePropertysNameWhileSubscribed)
{
    ErrorDialogViewModel model(Brush("#000000"), Brush("#FFFFFF"));
    std::vector<std::string> names;
    auto token = model.AddPropertyChanged(
        [&](const Platform::Xaml::ObservableObject& sender, const Platform::Xaml::PropertyChangedEventArgs& e) {
            // The sender must be the model itself and not a copy, hence the comparison of
            // addresses.
            EXPECT_EQ(&sender, &model);
            names.push_back(e.PropertyName);
        });
    model.ErrorDialogBackground(Brush("#111111"));
    model.ErrorDialogBorderBrush(Brush("#222222"));
    // Resetting the token ends the subscription. The third set below still changes the background
    // to #333333 but adds no name, so the list stays at two.
    token.Reset();
    model.ErrorDialogBackground(Brush("#333333"));
    EXPECT_EQ(names, (std::vector<std::string>{"ErrorDialogBackground", "ErrorDialogBorderBrush"}));
    EXPECT_EQ(model.ErrorDialogBackground(), Brush("#333333"));
    EXPECT_EQ(model.ErrorDialogBorderBrush(), Brush("#222222"));
}

} // namespace
} // namespace NorvikPrivacyConsentUI
