// The settings view: the four processing-permission questions, yes and no to
// all, Done and the privacy links. It reads the consent once when built and
// writes every answer at once through its own consent manager. It raises
// DoneButtonClicked and ErrorEvent and never closes itself; only in stand-alone
// mode does it show an error dialog of its own (once in its life).
// The constructor lets failures reach the host; handlers log theirs.
#pragma once

#include "NorvikConsentManager/ConsentAPIManager.h"
#include "NorvikPrivacyConsentUI/Common/AppThemeManager.h"
#include "NorvikPrivacyConsentUI/Delegates.h"
#include "NorvikPrivacyConsentUI/ErrorDialog.xaml.h"
#include "NorvikPrivacyConsentUI/SettingsViewModel.h"
#include "Platform/async/Task.h"
#include "Platform/core/EventSource.h"
#include "Platform/xaml/AccessibilitySettings.h"
#include "Platform/xaml/Markup.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace NorvikPrivacyConsentUI {

inline constexpr std::string_view SettingsViewMarkup = "ms-appx:///NorvikPrivacyConsentUI/SettingsView.xaml";

class SettingsView {
public:
    SettingsView();
    SettingsView(bool isStandAloneApp, std::string appName, std::string appVersion, std::string param);
    SettingsView(bool isStandAloneApp, std::string appName, std::string appVersion, std::string param,
                 ErrorHandler errorHandler);
    SettingsView(const SettingsView&) = delete;
    SettingsView& operator=(const SettingsView&) = delete;

    Platform::EventSource<> DoneButtonClicked;
    Platform::EventSource<const std::string&> ErrorEvent;

    // The view's own element, which a host adds to its tree, and its key-down.
    const std::shared_ptr<Platform::Xaml::Element>& Root() const { return markup_.root; }
    Platform::EventSource<Platform::Xaml::Element&, Platform::Xaml::KeyRoutedEventArgs&>& KeyDown()
    {
        return markup_.root->KeyDown;
    }
    std::shared_ptr<Platform::Xaml::Element> Named(std::string_view name) const { return markup_.Named(name); }
    const std::shared_ptr<SettingsViewModel>& ViewModel() const { return mSettingsViewModel; }
    // The stand-alone error dialog, once made.
    const std::shared_ptr<ErrorDialog>& StandAloneErrorDialog() const { return mErrorDialog; }

    // Handlers connected by the markup.
    void OnYesToAllClick();
    void OnNoToAllClick();
    void done_Click();
    void OnSupportYesRdoBtnClick();
    void OnSupportNoRdoBtnClick();
    void OnProductYesRdoBtnClick();
    void OnProductNoRdoBtnClick();
    void OnMarketingYesRdoBtnClick();
    void OnMarketingNoRdoBtnClick();
    void OnOutsideCountryYesRdoBtnClick();
    void OnOutsideCountryNoRdoBtnClick();

    // System changes.
    void AccessibilitySettings_HighContrastChanged(Platform::Xaml::AccessibilitySettings& sender);
    void themeListener_themeChanged(Platform::Xaml::ThemeListener& sender);

private:
    using Setter = void (*)(NorvikConsentManager::ProcessingPermissions&);

    void OnPermissionRadioButtonClick(Setter setter);
    void AnswerAll(bool yes, std::string_view failurePrefix);
    bool SetConsent(const NorvikConsentManager::ProcessingPermissions& permissions);
    void enableDoneButton();
    void setRadioButtonEnabledProperty(bool enabled);
    void SetRadioButtonsForPermission(std::string_view prefix, NorvikConsentManager::ProcessingPermissionValue value);
    void initializeRadioButtons(const NorvikConsentManager::ConsentObject& consent);
    void initializeHyperlinkUrls();
    void setPanelVisibility(const NorvikConsentManager::ConsentObject* consent);
    void setTextProperties();
    void setHyperLinkTexts();
    void setUIElementsColors(Platform::Xaml::AccessibilitySettings& settings, std::string_view failurePrefix);
    void setUIElementStyle();
    void setHighContrastComponentStyle(const std::string& highContrastScheme);
    void setDefaultUIElementStyle();
    void applyViewModel();
    void displayErrorDialog(const std::string& message);
    Platform::Task<void> showErrorThenRaise(std::string message);

    std::string mAppName, mAppVersion, mParam;
    bool mIsStandAloneApp = false;
    bool mIsManaged = false;
    bool initialization = true;
    bool mIsErrorDialogOpened = false;
    std::optional<NorvikConsentManager::ProcessingPermissions> mPermissons;
    std::unique_ptr<NorvikConsentManager::ConsentAPIManager> mConsentMgr;
    std::unique_ptr<Common::AppThemeManager> mThemeManager;
    std::shared_ptr<SettingsViewModel> mSettingsViewModel;
    Platform::Xaml::SolidColorBrush mTextColor, mRadiobuttonCircleBackgroundColor, mRadioButtonCircleFillColor;
    std::string mGetConsentErrorMsg, mSetConsentErrorMsg, mPrivacyURLText, mSystemInfoHyperlinkText,
        mTransferOutHyperlinkText;
    std::shared_ptr<ErrorDialog> mErrorDialog;
    Platform::Xaml::MarkupTree markup_;
    std::unique_ptr<Platform::Xaml::AccessibilitySettings> accessibilitySettings;
    std::unique_ptr<Platform::Xaml::ThemeListener> themeListener;
    // After what their handlers touch, so they go first: the view's own subscriptions.
    std::vector<Platform::EventToken> subscriptions_;
    // Last, so it goes first: markup handlers and a pending error dialog check it.
    std::shared_ptr<SettingsView*> alive_ = std::make_shared<SettingsView*>(this);
};

} // namespace NorvikPrivacyConsentUI
