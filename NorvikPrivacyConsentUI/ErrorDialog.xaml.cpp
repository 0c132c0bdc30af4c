/*
 * Builds a dialog with one message and a close button, then picks its colours. The theme manager
 * made from the host's parameter feeds the view model's brushes and, outside high contrast, the
 * text and button colours. Construction runs in a fixed order, as later steps use objects made by
 * earlier ones; the button's handler only hides the dialog.
 */
#include "NorvikPrivacyConsentUI/ErrorDialog.xaml.h"

#include "NorvikConsentManager/FailureDescription.h"
#include "NorvikConsentManager/Logger.h"
#include "NorvikPrivacyConsentUI/Common/Util.h"
#include "Platform/xaml/AccessibilitySettings.h"

namespace NorvikPrivacyConsentUI {

using Platform::Xaml::Element;

ErrorDialog::ErrorDialog(std::string errorMessage, std::string param)
{
    try {
        // Made first: the view model below takes its brushes from it, and initializeUIStyles() its
        // text and button colours.
        mAppThemeManager = std::make_unique<Common::AppThemeManager>(std::move(param));
        mErrorDialogVM = std::make_shared<ErrorDialogViewModel>(mAppThemeManager->GetDialogBackgroundColor(),
                                                                mAppThemeManager->GetDialogBorderbrushColor());
        markup_ = Platform::Xaml::LoadMarkup(ErrorDialogMarkup, Common::ResourceMapName,
                                             {{"OnErrorCloseBtn", [this](Element&) { OnErrorCloseBtn(); }}});
        Root(markup_.root);
        Root()->DataContext(mErrorDialogVM);
        // The stand-in evaluates no bindings: the bound brushes are applied here.
        Root()->Background(mErrorDialogVM->ErrorDialogBackground());
        Root()->BorderBrush(mErrorDialogVM->ErrorDialogBorderBrush());
        // Both lookups must come before initializeUIStyles(), which uses the two elements.
        errorMsg = markup_.Named("errorMsg");
        ok_button = markup_.Named("ok_button");
        // The style is optional here: it is applied only when the loaded markup defines it.
        if (markup_.resources.HasStyle("ContentDialogStyle"))
            Root()->Style("ContentDialogStyle");
        Root()->FlowDirection(Common::Util::IsAppLanguageRightToLeft() ? Platform::Xaml::FlowDirection::RightToLeft
                                                                       : Platform::Xaml::FlowDirection::LeftToRight);
        initializeUIStyles();
        errorMsg->Text(errorMessage);
    } catch (...) {
        NorvikConsentManager::Logger::Instance().LogError(
            "Error in ErrorDialog - " + NorvikConsentManager::FailureMessage(std::current_exception()));
    }
}

void ErrorDialog::OnErrorCloseBtn() { Hide(); }

void ErrorDialog::initializeUIStyles()
{
    Platform::Xaml::AccessibilitySettings accessibility;
    // High contrast returns early so that the theme's colours are not set over the high-contrast
    // button style.
    if (accessibility.HighContrast()) {
        ok_button->Style("ButtonStyleForHighContrastMode");
        return;
    }
    errorMsg->Foreground(mAppThemeManager->GetTextColor());
    ok_button->Style("NorvikBrandingBlueButton");
    if (mAppThemeManager) {
        ok_button->Background(mAppThemeManager->GetButtonBackgroundColor());
        ok_button->Foreground(mAppThemeManager->GetButtonTextColor());
    }
}

} // namespace NorvikPrivacyConsentUI
